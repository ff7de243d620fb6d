/*
 * Serves header bytes from one buffer, refilled from the stream only when too few remain past the
 * position. Moving the position reads nothing; hold() does the reading, and must come before the
 * bytes are used.
 */
#include "mg3/database/DBScanWindow.h"

#include <algorithm>

namespace Quovane {

DBScanWindow::DBScanWindow(QVIOStreamInf &stream, int64_t position, int64_t limit, size_t longest)
    : stream_(stream),
      position_(position),
      limit_(limit),
      longest_(std::min(longest, kLargestPiece)),
      start_(position),
      end_(position),
      streamAt_(position) {}

void DBScanWindow::moveTo(int64_t position) { position_ = position; }

QVStatusCode DBScanWindow::hold() {
  if (available() >= longest_ || reachesLimit()) return QV_STATUS_SUCCESS;
  // Reading on from the window's bytes grows the piece; a jump past them starts small.
  const bool readingOn = position_ >= start_ && position_ <= end_;
  // Window 0 to 1024, position 1010, longest header 32: 14 bytes are left, so the next piece is
  // 2048 bytes from 1010. A jump to 9000 would read 512.
  size_ = readingOn ? std::min(2 * size_, kLargestPiece) : kFirstPiece;
  const size_t size = size_t(std::min<int64_t>(int64_t(std::max(size_, longest_)), limit_ - position_));
  if (streamAt_ != position_) {
    // Stays unknown if the seek fails, so that the next call seeks again.
    streamAt_ = -1;
    const QVStatusCode status = stream_.seek(position_, QV_SEEK_FROM_START);
    if (status != QV_STATUS_SUCCESS) return status;
  }
  const uint32_t got = stream_.read(piece_, uint32_t(size));
  start_ = position_;
  // A short read ends the window at the bytes that really came.
  end_ = position_ + got;
  streamAt_ = end_;
  return QV_STATUS_SUCCESS;
}

QVStatusCode DBScanWindow::readFailure() {
  const QVStatusCode status = stream_.getErrorStatus();
  return status != QV_STATUS_SUCCESS ? status : QV_STATUS_MG3_READ_FAILED;
}

}  // namespace Quovane
