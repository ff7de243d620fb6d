// The codec that doqcodec hands the host: answers for the USGS DOQ format, recognises DOQ files by
// their keyword header and opens them as read files.
#pragma once

#include "velimcore/ImageFormatCodec.h"

class DoqFormatCodec : public Velim::ImageFormatCodec {
 public:
  int getCodecVersion(int &major, int &minor, int &build) override;
  void getApiVersion(int &major, int &minor) override;
  int isReadSupported() override { return 1; }
  // True only where a new file can be created exclusively; an existing file is left untouched.
  bool checkFileAccess(const Velim::FileSpecifier &file) override;
  int isMultiFrame() override { return 0; }
  int isMultiFile() override { return 0; }
  int hasReservedFeature() override { return 0; }
  bool supportsOption(int option) override { return option == 0 || option == 2 || option == 3; }
  bool supportsProperty(int identifier, const Velim::StringBuffer *name) override;
  int numFormatStrings() override { return 5; }
  bool getFormatString(int index, Velim::StringBuffer &out) override;
  bool getFormatName(Velim::StringBuffer &out) override;
  bool getFormatDescription(Velim::StringBuffer &out) override;
  bool getFormatRemark(Velim::StringBuffer &out) override;
  // 0 for a DOQ file, 2 for anything else; the finder is not used.
  int identifyFile(const Velim::FileSpecifier &file, Velim::FindFileInterface *finder) override;
  bool isWriteSupported() override { return false; }
  // Lets the stream's VELIMException* through when the file does not open.
  Velim::ReadImageFileInterface *openReadFile(const Velim::FileSpecifier &file,
                                              Velim::FindFileInterface *finder) override;
  Velim::ReadImageFileInterface *openReadFile(const Velim::FileSpecifier &file) override;
  void *openWriteFile(const Velim::FileSpecifier &) override { return nullptr; }
  Velim::ReadImageFileInterface *reopenReadFile(Velim::ReadImageFileInterface *file) override;
  // The name text of DOQ property 1 to 17; false, `out` untouched, for any other index.
  virtual bool propertyNameFor(int index, Velim::StringBuffer &out);
};
