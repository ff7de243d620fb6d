// An opened FAST product: owns the parsed header and offers one frame per usable band file.
#pragma once

#include "velimcore/ReadImageFileInterface.h"

class FASTDataSet;
class FASTFormatCodec;

class FASTReadFile : public Velim::ReadImageFileInterface {
 public:
  // Throws a new VELIMException when the header is not found or its status is not 0.
  FASTReadFile(FASTFormatCodec *codec, const Velim::FileSpecifier &file);
  ~FASTReadFile() override;
  FASTReadFile(const FASTReadFile &) = delete;
  FASTReadFile &operator=(const FASTReadFile &) = delete;

  Velim::ImageFormatCodec *getCodec() override;
  Velim::FileSpecifier getFileSpecifier() override;
  int numFiles() override;
  Velim::FileSpecifier getFileSpecifierAt(int index) override;
  int numFrames() override;
  Velim::ReadImageFileFrameInterface *openFrame(int index) override;

 private:
  FASTFormatCodec *codec_;
  Velim::FileSpecifier file_;
  Velim::FileSpecifier header_;
  int bandCount_;
  FASTDataSet *dataSet_;
};
