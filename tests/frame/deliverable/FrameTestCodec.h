// The trivial codec of the frame's test deliverable: its display strings come from the resource
// library, every other answer is a constant.
#pragma once

#include "velimcore/ImageFormatCodec.h"

class FrameTestCodec : public Velim::ImageFormatCodec {
 public:
  ~FrameTestCodec() override;
  int getCodecVersion(int &major, int &minor, int &build) override;
  void getApiVersion(int &major, int &minor) override;
  int isReadSupported() override;
  bool checkFileAccess(const Velim::FileSpecifier &file) override;
  int isMultiFrame() override;
  int isMultiFile() override;
  int hasReservedFeature() override;
  bool supportsOption(int option) override;
  bool supportsProperty(int identifier, const Velim::StringBuffer *name) override;
  int numFormatStrings() override;
  // String number `index`: the tests read any number through it.
  bool getFormatString(int index, Velim::StringBuffer &out) override;
  bool getFormatName(Velim::StringBuffer &out) override;
  bool getFormatDescription(Velim::StringBuffer &out) override;
  bool getFormatRemark(Velim::StringBuffer &out) override;
  int identifyFile(const Velim::FileSpecifier &file, Velim::FindFileInterface *finder) override;
  bool isWriteSupported() override;
  Velim::ReadImageFileInterface *openReadFile(const Velim::FileSpecifier &file,
                                              Velim::FindFileInterface *finder) override;
  Velim::ReadImageFileInterface *openReadFile(const Velim::FileSpecifier &file) override;
  void *openWriteFile(const Velim::FileSpecifier &file) override;
  Velim::ReadImageFileInterface *reopenReadFile(Velim::ReadImageFileInterface *file) override;
};
