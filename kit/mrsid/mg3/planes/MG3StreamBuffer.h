// One buffer slot of a plane reader: a window of the file that serves small reads (descriptors, values)
// without touching the stream, and moves its read point without a stream seek while the target lies in
// the window. Every slot keeps its own logical position, so several slots can share one stream.
#pragma once

#include <cstdint>
#include <memory>

#include "QVIOStreamInf.h"

namespace Quovane {

class MG3StreamBuffer {
 public:
  static constexpr uint32_t kDefaultCapacity = 4096;
  // What a slot always holds for look-ahead, even when reads go straight to the stream.
  static constexpr uint32_t kMinimumCapacity = 16;

  // Throws std::bad_alloc when the buffer cannot be allocated.
  explicit MG3StreamBuffer(uint32_t capacity = kDefaultCapacity);
  MG3StreamBuffer(const MG3StreamBuffer &) = delete;
  MG3StreamBuffer &operator=(const MG3StreamBuffer &) = delete;

  // A new capacity drops the buffered bytes; false when its buffer cannot be allocated (the old one stays).
  bool setCapacity(uint32_t capacity);
  // Forgets the window (the stream was reopened or moved by someone else); the position stays.
  void invalidate() { filled_ = 0; }

  uint64_t position() const { return position_; }
  void seek(uint64_t position) { position_ = position; }
  void skip(uint64_t count) { seek(position_ + count); }

  // At least `wanted` (at most the capacity) readable bytes at the position, fewer only at the end of the
  // stream; `available` says how many. QV_STATUS_MG3_READ_FAILED when the stream cannot be positioned.
  QVStatusCode peek(QVIOStreamInf &stream, uint32_t wanted, const uint8_t *&bytes, uint32_t &available) {
    available = buffered();
    if (available < wanted && available < capacity_) return refill(stream, wanted, bytes, available);
    bytes = buffer_.get() + (filled_ - available);
    return QV_STATUS_SUCCESS;
  }
  void consume(uint32_t count) { seek(position_ + count); }
  // count bytes into out: the buffered part is copied and the rest read straight from the stream.
  // QV_STATUS_MG3_READ_FAILED on a short read or failed seek.
  QVStatusCode read(QVIOStreamInf &stream, uint8_t *out, uint64_t count);

 private:
  // peek's slow way: tops the window up from the stream when it holds fewer than wanted.
  QVStatusCode refill(QVIOStreamInf &stream, uint32_t wanted, const uint8_t *&bytes, uint32_t &available);
  // Bytes of the window from the position on (0 when the position lies outside it).
  uint32_t buffered() const {
    return position_ >= windowStart_ && position_ - windowStart_ < filled_
               ? static_cast<uint32_t>(filled_ - (position_ - windowStart_))
               : 0;
  }

  std::unique_ptr<uint8_t[]> buffer_;
  uint32_t capacity_ = 0;
  // buffer_[0, filled_) holds the file bytes from windowStart_ on.
  uint32_t filled_ = 0;
  uint64_t windowStart_ = 0;
  uint64_t position_ = 0;
  // The last fill got every byte it asked for: the stream may hold more after the window.
  bool lastFillComplete_ = true;
};

}  // namespace Quovane
