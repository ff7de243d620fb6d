/*
 * Serves reads of a stream through a window in memory. position_ is the stream offset of the next
 * byte to hand out, and the unread bytes are the last buffered() ones of the filled_ bytes in
 * buffer_. refill tops the window up without moving position_, while read consumes bytes and moves
 * it. Each stream access seeks first, so the stream's own position may change between calls.
 */
#include "mg3/planes/MG3StreamBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Quovane {

namespace {

// Reads count bytes at position straight from the stream, in chunks the stream interface can carry.
bool readAt(QVIOStreamInf &stream, uint64_t position, uint8_t *out, uint64_t count, uint64_t &got) {
  got = 0;
  if (position > uint64_t(INT64_MAX) || stream.seek(static_cast<int64_t>(position), QV_SEEK_FROM_START) != 0)
    return false;
  while (got < count) {
    const uint32_t chunk = static_cast<uint32_t>(std::min<uint64_t>(count - got, 1u << 30));
    const uint32_t n = stream.read(out + got, chunk);
    got += n;
    if (n < chunk) break;
  }
  // True only means that the seek worked; got tells how many bytes came, and the callers judge a
  // short count.
  return true;
}

}  // namespace

MG3StreamBuffer::MG3StreamBuffer(uint32_t capacity) {
  if (!setCapacity(capacity)) throw std::bad_alloc();
}

bool MG3StreamBuffer::setCapacity(uint32_t capacity) {
  capacity = std::max(capacity, kMinimumCapacity);
  if (capacity == capacity_) return true;
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[capacity]);
  if (!buffer) return false;
  buffer_ = std::move(buffer);
  capacity_ = capacity;
  // A new size drops the buffered bytes but leaves position_ alone; a failed allocation keeps the
  // old window.
  filled_ = 0;
  return true;
}

QVStatusCode MG3StreamBuffer::refill(QVIOStreamInf &stream, uint32_t wanted, const uint8_t *&bytes,
                                     uint32_t &available) {
  wanted = std::min(wanted, capacity_);
  uint32_t have = buffered();
  // After a fill that came up short, the remaining bytes are handed out without another read, and
  // only an empty window tries again. Success may therefore come with available below wanted,
  // which the caller must check.
  if (have < wanted && (lastFillComplete_ || have == 0)) {
    // Keep the unread tail at the front and top the window up from the stream.
    if (have) std::memmove(buffer_.get(), buffer_.get() + (filled_ - have), have);
    uint64_t got;
    if (!readAt(stream, position_ + have, buffer_.get() + have, capacity_ - have, got))
      return QV_STATUS_MG3_READ_FAILED;
    windowStart_ = position_;
    filled_ = have + static_cast<uint32_t>(got);
    lastFillComplete_ = got == capacity_ - have;
    have = filled_;
  }
  bytes = buffer_.get() + (filled_ - have);
  available = have;
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG3StreamBuffer::read(QVIOStreamInf &stream, uint8_t *out, uint64_t count) {
  const uint32_t have = static_cast<uint32_t>(std::min<uint64_t>(buffered(), count));
  if (have) std::memcpy(out, buffer_.get() + (filled_ - buffered()), have);
  if (count > have) {
    // Small reads refill the window; large ones go straight to the caller's memory.
    if (count - have < capacity_ / 2) {
      // peek takes no offset, so the bytes already copied are counted first: for 300 bytes with
      // 100 buffered, position_ moves by 100 before peek is asked for 200.
      position_ += have;
      const uint8_t *bytes;
      uint32_t available;
      const QVStatusCode status = peek(stream, static_cast<uint32_t>(count - have), bytes, available);
      if (status != QV_STATUS_SUCCESS) return status;
      if (available < count - have) return QV_STATUS_MG3_READ_FAILED;
      std::memcpy(out + have, bytes, static_cast<size_t>(count - have));
      position_ += count - have;
      return QV_STATUS_SUCCESS;
    }
    uint64_t got;
    if (!readAt(stream, position_ + have, out + have, count - have, got) || got < count - have)
      return QV_STATUS_MG3_READ_FAILED;
  }
  // Reached only with the whole count delivered, so a failed direct read leaves position_ where it
  // was.
  position_ += count;
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
