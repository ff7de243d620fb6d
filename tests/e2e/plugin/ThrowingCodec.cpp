// Test plug-in: a codec whose every answer throws a standard exception, as a plug-in without the frame's
// guards might. The host tool must end with one line and status 1, not abort.
#include <stdexcept>

#include "velimcore/velimcore.h"

namespace {

using namespace Velim;

class ThrowingCodec : public ImageFormatCodec {
 public:
  [[noreturn]] static void refuse() { throw std::runtime_error("the throwing codec refuses"); }

  int getCodecVersion(int &, int &, int &) override { refuse(); }
  void getApiVersion(int &, int &) override { refuse(); }
  int isReadSupported() override { refuse(); }
  bool checkFileAccess(const FileSpecifier &) override { refuse(); }
  int isMultiFrame() override { refuse(); }
  int isMultiFile() override { refuse(); }
  int hasReservedFeature() override { refuse(); }
  bool supportsOption(int) override { refuse(); }
  bool supportsProperty(int, const StringBuffer *) override { refuse(); }
  int numFormatStrings() override { refuse(); }
  bool getFormatString(int, StringBuffer &) override { refuse(); }
  bool getFormatName(StringBuffer &) override { refuse(); }
  bool getFormatDescription(StringBuffer &) override { refuse(); }
  bool getFormatRemark(StringBuffer &) override { refuse(); }
  int identifyFile(const FileSpecifier &, FindFileInterface *) override { refuse(); }
  bool isWriteSupported() override { refuse(); }
  ReadImageFileInterface *openReadFile(const FileSpecifier &, FindFileInterface *) override { refuse(); }
  ReadImageFileInterface *openReadFile(const FileSpecifier &) override { refuse(); }
  void *openWriteFile(const FileSpecifier &) override { refuse(); }
  ReadImageFileInterface *reopenReadFile(ReadImageFileInterface *) override { refuse(); }
};

}  // namespace

__attribute__((visibility("default"))) Velim::ImageFormatCodec *newFormatCodec() { return new ThrowingCodec; }
