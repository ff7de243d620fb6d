/*
 * Walks a region of a band: the caller sets the region, calls beginRows, then alternates readRow
 * and nextRow. Each read seeks to an absolute offset first, so it does not depend on where an
 * earlier read left the shared stream. The region must be settled before beginRows, which fixes
 * the column count while readRow still takes the start column as it stands.
 */
#include "FASTRowIterator.h"

#include <algorithm>
#include <climits>

#include "HostCallGuard.h"
#include "LumenoStreamFunctions.h"
#include "velimcore/RowBuffer.h"

FASTRowIterator::FASTRowIterator(LumenoStreamIo *bandStream, int rows, int columns, int rowBytes)
    : startColumn_(0),
      startRow_(0),
      endColumn_(columns - 1),
      endRow_(rows - 1),
      columnsToRead_(0),
      currentRow_(0),
      rows_(rows),
      columns_(columns),
      rowBytes_(rowBytes),
      bandStream_(bandStream) {}

FASTRowIterator::~FASTRowIterator() = default;

int FASTRowIterator::bytesPerRow() { return rowBytes_; }

// Answers true past the last row as well, so the caller counts rows with numRows().
bool FASTRowIterator::nextRow() {
  ++currentRow_;
  return true;
}

// Both ends belong to the region: rows 10 to 19 are 10 rows.
int FASTRowIterator::numRows() { return endRow_ - startRow_ + 1; }

int FASTRowIterator::numColumns() { return endColumn_ - startColumn_ + 1; }

bool FASTRowIterator::beginRows() {
  currentRow_ = startRow_;
  return true;
}

void FASTRowIterator::endRows() {}

void FASTRowIterator::setFullRegion() {
  startRow_ = 0;
  startColumn_ = 0;
  endRow_ = rows_ - 1;
  endColumn_ = columns_ - 1;
}

// In a frame of 100 rows, row -5 becomes 0 and row 250 becomes 99.
void FASTRowIterator::clampIntoFrame(int &row, int &column) const {
  row = std::max(0, std::min(row, rows_ - 1));
  column = std::max(0, std::min(column, columns_ - 1));
}

void FASTRowIterator::setRegionStart(int row, int column) {
  clampIntoFrame(row, column);
  startRow_ = row;
  startColumn_ = column;
}

void FASTRowIterator::getRegionStart(int &row, int &column) {
  row = startRow_;
  column = startColumn_;
}

void FASTRowIterator::setRegionEnd(int row, int column) {
  clampIntoFrame(row, column);
  endRow_ = row;
  endColumn_ = column;
}

void FASTRowIterator::getRegionEnd(int &row, int &column) {
  row = endRow_;
  column = endColumn_;
}

FASTRowIterator_8_8::~FASTRowIterator_8_8() = default;

bool FASTRowIterator_8_8::beginRows() {
  FASTRowIterator::beginRows();
  columnsToRead_ = endColumn_ - startColumn_ + 1;
  return true;
}

bool FASTRowIterator_8_8::readRow(Velim::RowBuffer &row) {
  // The count is also 0 until beginRows has run, so an earlier call reads nothing.
  if (columnsToRead_ < 1) return true;
  // 64-bit, so a large row number cannot wrap to an offset inside the file; the stream's positions
  // are 32-bit. A row the band file does not hold in full is a failed read, never a row of old bytes.
  const long long offset = static_cast<long long>(rowBytes_) * currentRow_ + startColumn_;
  // The read runs only if the seek landed exactly on the offset. With 6000 bytes per row, row 2
  // and start column 100, that is 12100.
  return PluginFrame::guardHostCall(false, [&] {
    return offset >= 0 && offset <= INT_MAX && seekStream(bandStream_, static_cast<int>(offset), SEEK_SET) == offset &&
           readStream(bandStream_, columnsToRead_, row.data()) == columnsToRead_;
  });
}
