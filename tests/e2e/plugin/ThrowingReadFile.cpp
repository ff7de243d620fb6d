#include "ThrowingReadFile.h"

#include <new>
#include <stdexcept>
#include <system_error>

#include "HostCallGuard.h"

using namespace Velim;

namespace {

class ThrowingRows : public RowIteratorInterface {
 public:
  explicit ThrowingRows(const std::string &kind) : kind_(kind) {}
  int bytesPerRow() override { return 1; }
  bool readRow(RowBuffer &) override {
    return PluginFrame::guardHostCall(false, [&]() -> bool { ThrowingReadFile::raise(kind_); });
  }
  bool nextRow() override { return true; }
  int numRows() override { return 1; }
  int numColumns() override { return 1; }
  bool beginRows() override { return true; }
  void endRows() override {}

 private:
  const std::string kind_;
};

class ThrowingFrame : public ReadImageFileFrameInterface {
 public:
  explicit ThrowingFrame(const std::string &kind) : kind_(kind) {}
  bool supportsIteratorKind(int kind) override { return kind == RowIteratorPlain; }
  int getFrameIndex() override { return 0; }
  void getSize(int &rows, int &columns) override { rows = columns = 1; }
  int getColorModel() override { return ColorModelGrey; }
  int getDataModel() override { return DataModelByte; }
  int getBitsPerPixel() override { return 8; }
  int getFrameTypeCode() override { return 0; }
  int getReservedValue() override { return 0; }
  int getReservedCount() override { return 0; }
  void *getReservedPointer() override { return nullptr; }
  void resetReserved() override {}
  RowIteratorInterface *createRowIterator() override { return new ThrowingRows(kind_); }
  bool isReservedSet() override { return false; }
  FormatCodecPropertySetIterator *getPropertySet() override { return nullptr; }
  FormatCodecPropertyInterface *openPropertyByName(const StringBuffer &) override { return nullptr; }
  FormatCodecPropertyInterface *openPropertyById(int) override { return nullptr; }

 private:
  const std::string kind_;
};

}  // namespace

ThrowingReadFile::ThrowingReadFile(ImageFormatCodec *codec, const FileSpecifier &file, std::string where,
                                   std::string kind)
    : codec_(codec), file_(file), where_(std::move(where)), kind_(std::move(kind)) {}

ReadImageFileFrameInterface *ThrowingReadFile::openFrame(int) {
  return PluginFrame::guardHostCall<ReadImageFileFrameInterface *>(nullptr, [&]() -> ReadImageFileFrameInterface * {
    if (where_ == "frame") raise(kind_);
    return new ThrowingFrame(where_ == "row" ? kind_ : "");
  });
}

void ThrowingReadFile::raise(const std::string &kind) {
  if (kind == "bad_alloc") throw std::bad_alloc();
  if (kind == "length_error") throw std::length_error("vector::reserve");
  if (kind == "out_of_range") throw std::out_of_range("vector::at");
  // What std::thread throws when the system has no thread to give.
  if (kind == "system_error") throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  throw std::runtime_error("the throwing codec refuses");
}
