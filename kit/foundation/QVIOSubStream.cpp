/*
 * Presents the bytes from start_ up to end_ of a parent stream as a stream of their own. No
 * position is kept here: read, write and tell ask the parent where it stands, so moving the parent
 * by another route moves the window too. initialize must bind a parent before open can succeed;
 * after that, requests are turned into parent positions and cut off at end_. Releasing the parent,
 * by rebinding, reset or destruction, closes it even when it is not owned.
 */
#include "QVIOSubStream.h"

#include <algorithm>

namespace Quovane {

QVIOSubStream::~QVIOSubStream() { releaseParent(); }

bool QVIOSubStream::isAtEnd() { return atEnd_; }

bool QVIOSubStream::isOpen() { return parent_ != nullptr && parent_->isOpen(); }

QVStatusCode QVIOSubStream::open() {
  atEnd_ = false;
  if (parent_ == nullptr) return QV_STATUS_FAILURE;
  if (!parent_->isOpen()) {
    const QVStatusCode status = parent_->open();
    if (status != QV_STATUS_SUCCESS) return status;
  }
  return parent_->seek(start_, QV_SEEK_FROM_START);
}

QVStatusCode QVIOSubStream::close() { return parent_ != nullptr ? parent_->close() : QV_STATUS_SUCCESS; }

uint32_t QVIOSubStream::read(void *buffer, uint32_t count) {
  const int64_t left = remaining();
  // An unreadable position is a failure and not the end, so it is sorted out first; -1 would pass
  // the test below for any count.
  if (left < 0) {
    atEnd_ = false;
    return 0;
  }
  // With end_ at 150 and the parent at 140, left is 10: a read of 20 moves at most 10 bytes and
  // sets atEnd_, while a read of exactly 10 leaves it clear unless the parent falls short.
  if (count > left) {
    atEnd_ = true;
    return left > 0 ? parent_->read(buffer, static_cast<uint32_t>(left)) : 0;
  }
  const uint32_t moved = parent_->read(buffer, count);
  atEnd_ = moved < count;
  return moved;
}

uint32_t QVIOSubStream::write(const void *data, uint32_t count) {
  atEnd_ = false;
  const int64_t left = remaining();
  if (left <= 0) return 0;
  // The minimum is taken in 64 bits because the window may have more than 4 GiB left; it never
  // exceeds count, so the cast loses nothing.
  return parent_->write(data, static_cast<uint32_t>(std::min<int64_t>(count, left)));
}

QVStatusCode QVIOSubStream::seek(int64_t offset, QVIOSeekOrigin origin) {
  if (parent_ == nullptr) return QV_STATUS_FAILURE;
  int64_t base;
  switch (origin) {
    case QV_SEEK_FROM_START:
      base = start_;
      break;
    case QV_SEEK_FROM_CURRENT:
      base = parent_->tell();
      if (base < 0) {
        const QVStatusCode status = parent_->getErrorStatus();
        return status != QV_STATUS_SUCCESS ? status : QV_STATUS_FAILURE;
      }
      break;
    case QV_SEEK_FROM_END:
      base = end_;
      break;
    default:
      return QV_STATUS_FAILURE;
  }
  atEnd_ = false;
  int64_t target;
  // Both bounds are allowed positions. In a window from 100 to 150, offset -10 from the end gives
  // 140, while offset 51 from the start gives 151 and is refused before the parent moves.
  if (__builtin_add_overflow(base, offset, &target) || target < start_ || target > end_) {
    return QV_STATUS_STREAM_BAD_ARGUMENT;
  }
  return parent_->seek(target, QV_SEEK_FROM_START);
}

int64_t QVIOSubStream::tell() {
  if (parent_ == nullptr) return -1;
  const int64_t position = parent_->tell();
  return position < 0 ? position : position - start_;
}

QVIOStreamInf *QVIOSubStream::clone() {
  if (parent_ == nullptr) return nullptr;
  QVIOSubStream *copy = new QVIOSubStream;
  copy->initialize(parent_, start_, end_, false);
  return copy;
}

QVStatusCode QVIOSubStream::getErrorStatus() { return QV_STATUS_FAILURE; }

const char *QVIOSubStream::getStreamId() { return "qv_substream:"; }

QVStatusCode QVIOSubStream::initialize(QVIOStreamInf *parent, int64_t start, int64_t end, bool ownsParent) {
  releaseParent();
  atEnd_ = false;
  if (parent == nullptr || start < 0 || end < start) {
    start_ = 0;
    end_ = 0;
    return QV_STATUS_FAILURE;
  }
  parent_ = parent;
  start_ = start;
  end_ = end;
  ownsParent_ = ownsParent;
  return QV_STATUS_SUCCESS;
}

void QVIOSubStream::reset() {
  releaseParent();
  start_ = 0;
  end_ = 0;
}

void QVIOSubStream::releaseParent() {
  if (parent_ == nullptr) return;
  // close works through parent_, so it has to come before the delete and the clearing.
  close();
  if (ownsParent_) delete parent_;
  parent_ = nullptr;
  ownsParent_ = false;
}

int64_t QVIOSubStream::remaining() {
  if (parent_ == nullptr) return -1;
  const int64_t position = parent_->tell();
  if (position < 0) return -1;
  return position < end_ ? end_ - position : 0;
}

}  // namespace Quovane
