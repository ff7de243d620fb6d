/*
 * Implements a growable byte stream in memory with replaceable allocation functions. Writes go
 * through reserve, which enlarges the buffer by the growth factor, while reads stop at the written
 * length. Closing keeps the contents, so data can be written, closed, reopened and read from the
 * start. The initialize calls need a closed stream and discard what it held. Length never exceeds
 * capacity, and the buffer has to be released by the function that pairs with its allocator.
 */
#include "QVIODynamicMemStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Quovane {

namespace {

// Positions and sizes stay within the signed 32-bit range, so that every position fits the stream's
// 32-bit field and a byte count from a position never wraps.
constexpr uint64_t kMaxSize = INT32_MAX;

// memcpy must not get null pointers even for zero bytes, and the buffer is null while the capacity
// is 0.
void copyRaw(void *to, const void *from, size_t count) {
  if (count > 0) memcpy(to, from, count);
}

}  // namespace

QVIODynamicMemStream::QVIODynamicMemStream() : allocate_(malloc), free_(free), reallocate_(realloc) {}

QVIODynamicMemStream::~QVIODynamicMemStream() {
  close();
  releaseBuffer();
}

bool QVIODynamicMemStream::isAtEnd() { return atEnd_; }

bool QVIODynamicMemStream::isOpen() { return open_; }

// Opening an open stream changes nothing, so its position is kept.
QVStatusCode QVIODynamicMemStream::open() {
  if (!open_) {
    atEnd_ = false;
    position_ = 0;
    open_ = true;
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIODynamicMemStream::close() {
  if (open_) {
    position_ = kClosedPosition;
    open_ = false;
  }
  return QV_STATUS_SUCCESS;
}

// The end flag is set only by asking for more than is left. With 4 bytes left, reading 4 leaves it
// false, while reading 5 returns 4 and sets it.
uint32_t QVIODynamicMemStream::read(void *buffer, uint32_t count) {
  errorStatus_ = QV_STATUS_FAILURE;
  if (!open_) return 0;
  if (position_ >= length_) {
    // A seek may have gone past the end, so the position is pulled back to the length.
    position_ = length_;
    atEnd_ = true;
    return 0;
  }
  const uint32_t available = length_ - position_;
  const uint32_t moved = std::min(available, count);
  copyRaw(buffer, buffer_ + position_, moved);
  position_ += moved;
  atEnd_ = available < count;
  return moved;
}

uint32_t QVIODynamicMemStream::write(const void *data, uint32_t count) {
  errorStatus_ = QV_STATUS_FAILURE;
  if (!open_) return 0;
  atEnd_ = false;
  // The sum is formed in 64 bits so that it cannot wrap before it is checked against the limit.
  if (!reserve(static_cast<uint64_t>(position_) + count)) {
    errorStatus_ = QV_STATUS_STREAM_OUT_OF_MEMORY;
    return 0;
  }
  // Fills the gap left by a seek past the end: with length 4 and position 10, bytes 4 to 9 become
  // 0. It must follow reserve, which provides the room.
  if (position_ > length_) memset(buffer_ + length_, 0, position_ - length_);
  copyRaw(buffer_ + position_, data, count);
  position_ += count;
  length_ = std::max(length_, position_);
  return count;
}

// Moving past the end is allowed and allocates nothing; the next write does that.
QVStatusCode QVIODynamicMemStream::seek(int64_t offset, QVIOSeekOrigin origin) {
  if (offset < INT32_MIN || offset > INT32_MAX) return QV_STATUS_STREAM_BAD_ARGUMENT;
  int64_t target;
  switch (origin) {
    case QV_SEEK_FROM_START:
      target = offset;
      break;
    case QV_SEEK_FROM_CURRENT:
      target = static_cast<int64_t>(position_) + offset;
      break;
    case QV_SEEK_FROM_END:
      target = static_cast<int64_t>(length_) + offset;
      break;
    default:
      return QV_STATUS_FAILURE;
  }
  atEnd_ = false;
  if (target < 0) return QV_STATUS_FAILURE;
  // Nothing can be read or written beyond the size limit, and the position field must not wrap.
  if (static_cast<uint64_t>(target) > kMaxSize) return QV_STATUS_STREAM_BAD_ARGUMENT;
  position_ = static_cast<uint32_t>(target);
  return QV_STATUS_SUCCESS;
}

int64_t QVIODynamicMemStream::tell() {
  errorStatus_ = QV_STATUS_FAILURE;
  return position_;
}

// Makes a deep copy that starts closed, whatever the state of this stream, and needs its own open
// call.
QVIOStreamInf *QVIODynamicMemStream::clone() {
  QVIODynamicMemStream *copy;
  try {
    copy = new QVIODynamicMemStream;
  } catch (const std::bad_alloc &) {
    errorStatus_ = QV_STATUS_STREAM_OUT_OF_MEMORY;
    return nullptr;
  }
  // Set before the buffer is allocated, so that the copy's destructor releases it with the
  // matching function.
  copy->allocate_ = allocate_;
  copy->free_ = free_;
  copy->reallocate_ = reallocate_;
  if (capacity_ > 0) {
    copy->buffer_ = static_cast<uint8_t *>(allocate_(capacity_));
    if (copy->buffer_ == nullptr) {
      delete copy;
      return nullptr;
    }
    copyRaw(copy->buffer_, buffer_, length_);
  }
  copy->capacity_ = capacity_;
  copy->length_ = length_;
  copy->initialSize_ = initialSize_;
  copy->growth_ = growth_;
  return copy;
}

QVStatusCode QVIODynamicMemStream::getErrorStatus() { return errorStatus_; }

const char *QVIODynamicMemStream::getStreamId() { return "qv_dynamicmemstream:"; }

QVStatusCode QVIODynamicMemStream::initialize(uint32_t initialSize, AllocateFunction allocate, FreeFunction release,
                                              ReallocateFunction reallocate, float growth) {
  if (allocate == nullptr || release == nullptr) return QV_STATUS_STREAM_BAD_ARGUMENT;
  const QVStatusCode status = checkReinitialize(growth);
  if (status != QV_STATUS_SUCCESS) return status;
  // Must come before the functions are exchanged, since the old buffer belongs to the old release
  // function. The checks above come first, so a refused call keeps the contents.
  releaseBuffer();
  allocate_ = allocate;
  free_ = release;
  reallocate_ = reallocate;
  return allocateFirst(initialSize, growth);
}

QVStatusCode QVIODynamicMemStream::initialize(uint32_t initialSize, float growth) {
  const QVStatusCode status = checkReinitialize(growth);
  if (status != QV_STATUS_SUCCESS) return status;
  releaseBuffer();
  return allocateFirst(initialSize, growth);
}

// Hands the buffer to the caller, who must release it with the function matching the stream's
// allocator. The length is reset here, so ask for it beforehand.
QVStatusCode QVIODynamicMemStream::detachBuffer(uint8_t **buffer) {
  *buffer = buffer_;
  buffer_ = nullptr;
  capacity_ = 0;
  length_ = 0;
  return close();
}

QVStatusCode QVIODynamicMemStream::checkReinitialize(float growth) const {
  if (open_) return QV_STATUS_STREAM_ALREADY_OPEN;
  // Written as a negated range so that a NaN factor is refused too.
  if (!(growth > 1.0f && growth <= 2.0f)) return QV_STATUS_STREAM_BAD_ARGUMENT;
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIODynamicMemStream::allocateFirst(uint32_t initialSize, float growth) {
  if (initialSize > 0) {
    buffer_ = static_cast<uint8_t *>(allocate_(initialSize));
    if (buffer_ == nullptr) return QV_STATUS_STREAM_OUT_OF_MEMORY;
  }
  capacity_ = initialSize;
  initialSize_ = initialSize;
  length_ = 0;
  position_ = 0;
  atEnd_ = false;
  growth_ = growth;
  return QV_STATUS_SUCCESS;
}

void QVIODynamicMemStream::releaseBuffer() {
  if (buffer_ != nullptr) free_(buffer_);
  buffer_ = nullptr;
  capacity_ = 0;
  length_ = 0;
}

// Ensures capacity for a total of need bytes. At capacity 100 and growth 1.5, a need of 101 gives
// 150 and a need of 400 gives exactly 400. From capacity 0 the need alone decides.
bool QVIODynamicMemStream::reserve(uint64_t need) {
  if (need > kMaxSize) return false;
  if (need <= capacity_) return true;
  // The single-precision product the growth rule names, held to the size limit before it is truncated.
  const double grown =
      std::min(static_cast<double>(static_cast<float>(capacity_) * growth_), static_cast<double>(kMaxSize));
  const uint32_t newCapacity = std::max(static_cast<uint32_t>(grown), static_cast<uint32_t>(need));
  uint8_t *grownBuffer;
  if (reallocate_ != nullptr && buffer_ != nullptr) {
    // The result goes into a separate variable because realloc keeps the old block when it fails,
    // and buffer_ must still point to it.
    grownBuffer = static_cast<uint8_t *>(reallocate_(buffer_, newCapacity));
    if (grownBuffer == nullptr) return false;
  } else {
    grownBuffer = static_cast<uint8_t *>(allocate_(newCapacity));
    if (grownBuffer == nullptr) return false;
    // Only the written bytes are carried over, and the old buffer is released after the copy.
    copyRaw(grownBuffer, buffer_, length_);
    if (buffer_ != nullptr) free_(buffer_);
  }
  buffer_ = grownBuffer;
  capacity_ = newCapacity;
  return true;
}

}  // namespace Quovane
