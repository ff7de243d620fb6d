/*
 * Turns a region of the frame into one seek and one read per row. The region setters fix inclusive
 * corners, beginRows puts the current row on the first, and a subclass calls readCurrentRow for it
 * before nextRow moves on. Until a region is set it is the whole frame.
 */
#include "DoqRowIterator.h"

#include <algorithm>
#include <climits>

DoqRowIterator::DoqRowIterator(Velim::SeekableDataStreamInterface *stream, int rows, int columns,
                               std::uint32_t headerLength, int bytesPerPixel)
    : stream_(stream),
      rows_(rows),
      columns_(columns),
      headerLength_(headerLength),
      bytesPerPixel_(bytesPerPixel),
      endRow_(rows - 1),
      endColumn_(columns - 1) {}

int DoqRowIterator::clamp(int value, int limit) { return std::min(std::max(value, 0), limit - 1); }

// The end of the region is not signalled here, so the caller counts with numRows. Stopping at
// INT_MAX keeps the increment from overflowing.
bool DoqRowIterator::nextRow() {
  if (currentRow_ < INT_MAX) ++currentRow_;
  return true;
}

// Both corners are inclusive, hence the 1: rows 10 to 19 make 10. An end before the start gives 0.
int DoqRowIterator::numRows() { return std::max(endRow_ - startRow_ + 1, 0); }

int DoqRowIterator::numColumns() { return std::max(endColumn_ - startColumn_ + 1, 0); }

bool DoqRowIterator::beginRows() {
  currentRow_ = startRow_;
  return true;
}

void DoqRowIterator::setFullRegion() {
  startRow_ = 0;
  startColumn_ = 0;
  endRow_ = rows_ - 1;
  endColumn_ = columns_ - 1;
}

void DoqRowIterator::setRegionStart(int row, int column) {
  startRow_ = clamp(row, rows_);
  startColumn_ = clamp(column, columns_);
}

void DoqRowIterator::getRegionStart(int &row, int &column) {
  row = startRow_;
  column = startColumn_;
}

void DoqRowIterator::setRegionEnd(int row, int column) {
  endRow_ = clamp(row, rows_);
  endColumn_ = clamp(column, columns_);
}

void DoqRowIterator::getRegionEnd(int &row, int &column) {
  row = endRow_;
  column = endColumn_;
}

int DoqRowIterator::readLength() const { return std::max(endColumn_ - startColumn_ + 1, 0) * bytesPerPixel_; }

int DoqRowIterator::readCurrentRow(unsigned char *destination) {
  const int length = readLength();
  if (length == 0 || !stream_ || currentRow_ < 0 || currentRow_ >= rows_) return 0;
  // Worked in 64 bits so that the range check sees the true offset. With 100 columns of 3 bytes, a
  // 400-byte header, row 2 and start column 10 it is 400 + 600 + 30 = 1030.
  const std::int64_t stride = static_cast<std::int64_t>(columns_) * bytesPerPixel_;
  const std::int64_t offset =
      headerLength_ + stride * currentRow_ + static_cast<std::int64_t>(startColumn_) * bytesPerPixel_;
  // The stream's positions are 32-bit; a row beyond them, or a move that lands elsewhere, is not read.
  if (offset > INT_MAX) return 0;
  const int at = static_cast<int>(offset);
  if (stream_->seek(at, Velim::SeekableDataStreamInterface::FromStart) != at) return 0;
  int got = -1;
  stream_->read(length, destination, got);
  return std::max(got, 0);
}
