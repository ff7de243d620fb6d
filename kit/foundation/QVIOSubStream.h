// A window [start, end) of another stream, read and written through positions relative to the window's
// start. The MG3 container hands the generation-2 image inside a packet to its reader through one.
#pragma once

#include <cstdint>

#include "QVIOStreamInf.h"

namespace Quovane {

class QVIOSubStream : public QVIOStreamInf {
 public:
  QVIOSubStream() = default;
  ~QVIOSubStream() override;
  QVIOSubStream(const QVIOSubStream &) = delete;
  QVIOSubStream &operator=(const QVIOSubStream &) = delete;

  bool isAtEnd() override;
  // The parent's open state: the window shares it.
  bool isOpen() override;
  // Opens the parent when it is closed and moves it to the window's start.
  QVStatusCode open() override;
  QVStatusCode close() override;
  uint32_t read(void *buffer, uint32_t count) override;
  uint32_t write(const void *data, uint32_t count) override;
  QVStatusCode seek(int64_t offset, QVIOSeekOrigin origin) override;
  int64_t tell() override;
  // A window on the same parent that does not own it; the two must not be used at the same time.
  QVIOStreamInf *clone() override;
  QVStatusCode getErrorStatus() override;
  const char *getStreamId() override;

  // Binds the window; the sub-stream deletes the parent when it owns it. A window that ends before it
  // starts is refused, and the sub-stream then keeps no parent.
  virtual QVStatusCode initialize(QVIOStreamInf *parent, int64_t start, int64_t end, bool ownsParent);

  void reset();

 private:
  void releaseParent();
  // The number of bytes from the parent's position to the window's end, or -1 when the parent's
  // position cannot be read.
  int64_t remaining();

  QVIOStreamInf *parent_ = nullptr;
  bool ownsParent_ = false;
  int64_t start_ = 0;
  int64_t end_ = 0;
  bool atEnd_ = false;
};

}  // namespace Quovane
