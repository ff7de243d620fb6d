// The codec that sidcodec hands the host: answers for the MrSID format, recognises MrSID files by
// their extension and by opening them through the kit, and opens them as read files.
#pragma once

#include "velimcore/ImageFormatCodec.h"

class MrSidFormatCodec : public Velim::ImageFormatCodec {
 public:
  ~MrSidFormatCodec() override;

  // 2, 0, 106 from the codec's version string; answers the build.
  int getCodecVersion(int &major, int &minor, int &build) override;
  void getApiVersion(int &major, int &minor) override;
  int isReadSupported() override { return 1; }
  bool checkFileAccess(const Velim::FileSpecifier &) override { return false; }
  int isMultiFrame() override { return 0; }
  int isMultiFile() override { return 0; }
  int hasReservedFeature() override { return 0; }
  bool supportsOption(int option) override { return option == 1; }
  // Only the correlation; the name is not looked at.
  bool supportsProperty(int identifier, const Velim::StringBuffer *) override;
  int numFormatStrings() override { return 1; }
  // The same string for every index.
  bool getFormatString(int index, Velim::StringBuffer &out) override;
  bool getFormatName(Velim::StringBuffer &out) override;
  bool getFormatDescription(Velim::StringBuffer &out) override;
  bool getFormatRemark(Velim::StringBuffer &out) override;
  // 0 for a readable file named *.sid (any case) with 8- or 16-bit unsigned samples, 1 for one with
  // other samples, 2 for anything else; the finder is not used.
  int identifyFile(const Velim::FileSpecifier &file, Velim::FindFileInterface *finder) override;
  bool isWriteSupported() override { return false; }
  // A read file even when the file does not open (its frame is then null); null only when memory runs
  // out.
  Velim::ReadImageFileInterface *openReadFile(const Velim::FileSpecifier &file,
                                              Velim::FindFileInterface *finder) override;
  Velim::ReadImageFileInterface *openReadFile(const Velim::FileSpecifier &file) override;
  void *openWriteFile(const Velim::FileSpecifier &) override { return nullptr; }
  Velim::ReadImageFileInterface *reopenReadFile(Velim::ReadImageFileInterface *file) override;
};
