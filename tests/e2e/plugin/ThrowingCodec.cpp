// Test plug-in: a codec whose answers throw a standard exception, as a plug-in without the frame's
// guards might; the host tool must end with one line and status 1, not abort. It takes one kind of
// file, named *.throw (ThrowingReadFile), whose frame or row throws through the frame's guard as the
// deliverables' do, so that what the host learns from the last error can be checked.
#include <fstream>
#include <stdexcept>
#include <string>

#include "ThrowingReadFile.h"
#include "velimcore/velimcore.h"

namespace {

using namespace Velim;

bool isThrowFile(const FileSpecifier &file) {
  const std::string path = file.utf8();
  const std::string extension = ".throw";
  return path.size() > extension.size() &&
         path.compare(path.size() - extension.size(), extension.size(), extension) == 0;
}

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
  bool getFormatName(StringBuffer &out) override {
    out = StringBuffer::fromUtf8("throwing");
    return true;
  }
  bool getFormatDescription(StringBuffer &) override { refuse(); }
  bool getFormatRemark(StringBuffer &) override { refuse(); }
  int identifyFile(const FileSpecifier &file, FindFileInterface *) override {
    if (!isThrowFile(file)) refuse();
    return 0;
  }
  bool isWriteSupported() override { refuse(); }
  ReadImageFileInterface *openReadFile(const FileSpecifier &file, FindFileInterface *) override {
    if (!isThrowFile(file)) refuse();
    std::ifstream text(file.utf8());
    std::string where, kind;
    text >> where >> kind;
    return new ThrowingReadFile(this, file, where, kind);
  }
  ReadImageFileInterface *openReadFile(const FileSpecifier &file) override { return openReadFile(file, nullptr); }
  void *openWriteFile(const FileSpecifier &) override { refuse(); }
  ReadImageFileInterface *reopenReadFile(ReadImageFileInterface *) override { refuse(); }
};

}  // namespace

__attribute__((visibility("default"))) Velim::ImageFormatCodec *newFormatCodec() { return new ThrowingCodec; }
