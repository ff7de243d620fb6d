/*
 * Carries the two words of a test file from the read file to the place where the exception is
 * thrown. openFrame either throws at once or hands the kind to a frame, which hands it to its row
 * iterator, which throws when the row is read. Both throws start in raise and pass through
 * guardHostCall.
 */
#include "ThrowingReadFile.h"

#include <new>
#include <stdexcept>
#include <system_error>

#include "HostCallGuard.h"
#include "OnePixelFrame.h"

using namespace Velim;

namespace {

class ThrowingRows : public OnePixelRows {
 public:
  explicit ThrowingRows(const std::string &kind) : kind_(kind) {}
  bool readRow(RowBuffer &) override {
    // The lambda names its return type because it has no return statement to deduce bool from;
    // raise never returns, so its end is not reached.
    return PluginFrame::guardHostCall(false, [&]() -> bool { ThrowingReadFile::raise(kind_); });
  }

 private:
  const std::string kind_;
};

class ThrowingFrame : public OnePixelFrame {
 public:
  explicit ThrowingFrame(const std::string &kind) : kind_(kind) {}
  RowIteratorInterface *createRowIterator() override { return new ThrowingRows(kind_); }

 private:
  const std::string kind_;
};

}  // namespace

ThrowingReadFile::ThrowingReadFile(ImageFormatCodec *codec, const FileSpecifier &file, std::string where,
                                   std::string kind)
    : codec_(codec), file_(file), where_(std::move(where)), kind_(std::move(kind)) {}

ReadImageFileFrameInterface *ThrowingReadFile::openFrame(int) {
  return PluginFrame::guardHostCall<ReadImageFileFrameInterface *>(nullptr, [&]() -> ReadImageFileFrameInterface * {
    // With "frame bad_alloc" this throws before a frame exists. With "row bad_alloc" the frame is
    // made and the same exception comes from readRow instead.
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
