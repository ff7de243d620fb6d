// The bytes of a stream that a scan of packet headers stands in, read ahead in pieces, so that headers
// are parsed from memory: a run of small packets costs its bytes, not stream calls for each packet.
// Pieces grow while the scan reads on through them and start small again after a jump over a payload,
// so that a file of large payloads costs a small read per packet.
#pragma once

#include <cstddef>
#include <cstdint>

#include "QVIOStreamInf.h"
#include "QVStatus.h"

namespace Quovane {

class DBScanWindow {
 public:
  // Over the stream's bytes from `position` up to `limit`, for headers of at most `longest` bytes.
  DBScanWindow(QVIOStreamInf &stream, int64_t position, int64_t limit, size_t longest);
  DBScanWindow(const DBScanWindow &) = delete;
  DBScanWindow &operator=(const DBScanWindow &) = delete;

  int64_t position() const { return position_; }
  int64_t limit() const { return limit_; }
  // To a later position; the stream may have been moved by another reader meanwhile.
  void moveTo(int64_t position);
  void streamMoved() { streamAt_ = -1; }

  // Makes the window hold the longest header's bytes from the position, or those up to the limit,
  // reading afresh at the position when it holds fewer. A failing seek's status is returned; a short
  // read is not, as the header there may be shorter: available() says what the window holds.
  QVStatusCode hold();
  const uint8_t *bytes() const { return piece_ + (position_ - start_); }
  size_t available() const { return position_ >= start_ && position_ <= end_ ? size_t(end_ - position_) : 0; }
  // How many bytes the window holds from a position (none when it is outside), and where they are.
  size_t heldAt(int64_t position) const { return position >= start_ && position <= end_ ? size_t(end_ - position) : 0; }
  const uint8_t *bytesAt(int64_t position) const { return piece_ + (position - start_); }
  // Whether the bytes held run to the limit.
  bool reachesLimit() const { return position_ >= start_ && end_ >= limit_; }
  // The stream's status for a read that fell short, or QV_STATUS_MG3_READ_FAILED where that says
  // success.
  QVStatusCode readFailure();

 private:
  static constexpr size_t kFirstPiece = 512;
  static constexpr size_t kLargestPiece = 64 * 1024;

  QVIOStreamInf &stream_;
  int64_t position_, limit_;
  size_t longest_;
  // The bytes of [start_, end_) are in piece_; the stream stands at streamAt_ (-1 when not known).
  int64_t start_, end_, streamAt_;
  size_t size_ = kFirstPiece;
  uint8_t piece_[kLargestPiece];
};

}  // namespace Quovane
