// The FAST codec handed to the host: format answers and display strings, recognition of Landsat FAST
// products from any of their files, and the header and band file look-ups its read files share.
#pragma once

#include "FASTBandLocator.h"
#include "velimcore/FindFileInterface.h"
#include "velimcore/ImageFormatCodec.h"

class FASTFormatCodec : public Velim::ImageFormatCodec, public FASTBandLocator {
 public:
  // Band kinds, from the suffix of a file name.
  enum BandKind { KindHPN = 0, KindHRF = 1, KindHTM = 2 };

  FASTFormatCodec();
  ~FASTFormatCodec() override;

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
  bool getFormatString(int index, Velim::StringBuffer &out) override;
  bool getFormatName(Velim::StringBuffer &out) override;
  bool getFormatDescription(Velim::StringBuffer &out) override;
  bool getFormatRemark(Velim::StringBuffer &out) override;
  // 0 to 3, the status of the product's header and band files (2 for anything not a FAST product).
  int identifyFile(const Velim::FileSpecifier &file, Velim::FindFileInterface *finder) override;
  bool isWriteSupported() override;
  Velim::ReadImageFileInterface *openReadFile(const Velim::FileSpecifier &file,
                                              Velim::FindFileInterface *finder) override;
  Velim::ReadImageFileInterface *openReadFile(const Velim::FileSpecifier &file) override;
  void *openWriteFile(const Velim::FileSpecifier &file) override;
  Velim::ReadImageFileInterface *reopenReadFile(Velim::ReadImageFileInterface *file) override;
  // The display name of a FAST property index (1 and 3 to 27).
  virtual bool propertyNameFor(int index, Velim::StringBuffer &out);

  // The header of the product the given file belongs to, and its band kind.
  bool locateHeader(const Velim::FileSpecifier &given, Velim::FileSpecifier &header, int &kind);
  // A band file named in the header; the name must be a plain file name.
  bool locateBandFile(const Velim::FileSpecifier &bandName, const Velim::FileSpecifier &header,
                      Velim::FileSpecifier &out) override;
  // Single-byte texts compare by bytes, wide texts by units; mixed types are unequal.
  static bool stringsEqual(const Velim::StringBuffer &a, const Velim::StringBuffer &b);

 private:
  Velim::FindFileInterface *finder_;
};
