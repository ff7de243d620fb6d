/*
 * Moves a frame's rows from the codec's iterator to a sink, one row at a time through a single
 * buffer. readRows checks the region and pixel kind first, then creates the iterator, sets region
 * and sub-sampling on it, begins it, and sizes the buffer from what it reports. Each codec step
 * that can fail runs under its own CallWatch, so that the error text and RowsFailure can tell a
 * failed file read or lack of memory from other causes.
 */
#include "RowReader.h"

#include <algorithm>
#include <memory>
#include <new>

#include "CallWatch.h"
#include "Counted.h"
#include "velimcore/RowBuffer.h"
#include "velimcore/SubSamplingRowIteratorInterface.h"

using namespace Velim;

namespace {
// The tool refuses rows beyond this size rather than allocate them.
const long long largestRowBytes = 1LL << 30;
}  // namespace

bool pixelLayoutOf(int bitsPerPixel, PixelLayout &layout) {
  switch (bitsPerPixel) {
    case 8:
      layout = PixelLayout::Grey8;
      return true;
    case 16:
      layout = PixelLayout::Grey16;
      return true;
    // Both depths are delivered in four bytes a pixel, so 100 columns at 24 bits take 400 bytes,
    // not 300.
    case 24:
    case 32:
      layout = PixelLayout::RGBX;
      return true;
    default:
      return false;
  }
}

int bytesPerPixel(PixelLayout layout) {
  return layout == PixelLayout::Grey8 ? 1 : layout == PixelLayout::Grey16 ? 2 : 4;
}

std::string regionProblem(const RowRequest &request, int rows, int columns) {
  const std::string region = std::to_string(request.firstRow) + "," + std::to_string(request.firstColumn) + "," +
                             std::to_string(request.lastRow) + "," + std::to_string(request.lastColumn);
  const std::string frame = "the frame has " + counted(rows, "row") + " and " + counted(columns, "column") +
                            " (rows 0 to " + std::to_string(rows - 1) + ", columns 0 to " +
                            std::to_string(columns - 1) + ")";
  if (request.lastRow < request.firstRow || request.lastColumn < request.firstColumn)
    return "--region " + region + " is empty: its last row or column comes before its first; " + frame;
  // The last row and column are inclusive: in a frame of 100 rows, 99 is the highest lastRow
  // accepted.
  if (request.firstRow < 0 || request.firstColumn < 0 || request.lastRow >= rows || request.lastColumn >= columns)
    return "--region " + region + " lies outside the frame: " + frame;
  return std::string();
}

bool readRows(ReadImageFileFrameInterface &frame, const RowRequest &request, RowSink &sink, std::string &error,
              RowsFailure *failure) {
  RowsFailure ignored;
  RowsFailure &outcome = failure ? *failure : ignored;
  // Clears what an earlier call may have left in the caller's struct, since the paths below set
  // only the fields that apply.
  outcome = RowsFailure();
  if (request.region) {
    int frameRows = 0, frameColumns = 0;
    frame.getSize(frameRows, frameColumns);
    error = regionProblem(request, frameRows, frameColumns);
    if (!error.empty()) return false;
  }
  PixelLayout layout;
  if (!pixelLayoutOf(frame.getBitsPerPixel(), layout)) {
    error = "its pixels, of " + std::to_string(frame.getBitsPerPixel()) + " bits each, are of no kind velim writes";
    outcome.noRows = true;
    return false;
  }
  const CallWatch making;
  std::unique_ptr<RowIteratorInterface> iterator(frame.createRowIterator());
  if (!iterator) {
    error = std::string("the codec gives it no row iterator") + making.cause();
    // noRows is claimed only when neither memory nor a failed read explains the missing iterator;
    // callers may then look for the reason in the file itself.
    outcome.noRows = !making.ranOut() && making.readError() == 0;
    outcome.readError = making.readError();
    return false;
  }
  auto *region = dynamic_cast<SubRegionRowIteratorInterface *>(iterator.get());
  auto *sampling = dynamic_cast<SubSamplingRowIteratorInterface *>(iterator.get());
  if (request.region) {
    // The iterator must have the interface and the frame must also declare the kind; the cast
    // alone is not taken as support.
    if (!region || !frame.supportsIteratorKind(RowIteratorSubRegion)) {
      error = "the frame does not deliver sub-regions";
      return false;
    }
    region->setRegionStart(request.firstRow, request.firstColumn);
    region->setRegionEnd(request.lastRow, request.lastColumn);
  }
  if (request.subsample) {
    if (!sampling || !frame.supportsIteratorKind(RowIteratorSubSampling)) {
      error = "the frame does not deliver sub-sampled rows";
      return false;
    }
    // Size takes the columns first, the reverse of the request's order: 50 rows by 80 columns
    // becomes Size{80, 50}.
    sampling->setSubSampledSize(Size{request.columns, request.rows});
  }
  const CallWatch beginning;
  if (!iterator->beginRows()) {
    error = std::string("the frame's row iterator cannot begin") + beginning.cause();
    outcome.readError = beginning.readError();
    return false;
  }
  int rows = iterator->numRows();
  int columns = iterator->numColumns();
  // Widened before multiplying, as 600,000,000 columns of 4 bytes exceed an int.
  long long rowBytes = static_cast<long long>(columns) * bytesPerPixel(layout);
  // The codec may need more room than the pixels fill, so the largest of the sizes wins. The
  // sampling pointer is used only where the request has already proved it non-null.
  long long bufferBytes = std::max<long long>(
      {rowBytes, iterator->bytesPerRow(), request.subsample ? sampling->bytesPerSubSampledRow() : 0});
  // The upper bound also keeps the narrowing of bufferBytes to int below from overflowing.
  bool ok = rows > 0 && columns > 0 && bufferBytes <= largestRowBytes;
  if (!ok) error = "the iterator delivers " + counted(rows, "row") + " of " + counted(columns, "column");
  if (ok && !sink.begin(rows, columns, layout)) {
    ok = false;
    error = "cannot write the rows";
  }
  std::unique_ptr<RowBuffer> buffer;
  if (ok) {
    try {
      buffer = std::make_unique<RowBuffer>(static_cast<int>(bufferBytes));
    } catch (const std::bad_alloc &) {
      ok = false;
      error = "a row of " + std::to_string(bufferBytes) + " bytes cannot be held: out of memory";
    }
  }
  if (ok) {
    for (int r = 0; ok && r < rows; ++r) {
      const CallWatch reading;
      if (!iterator->readRow(*buffer)) {
        ok = false;
        error = "row " + std::to_string(r) + " of " + std::to_string(rows) + " cannot be read" + reading.cause();
        // Running out of memory says nothing about the row itself, so it is not counted as an
        // unread row.
        outcome.rowUnread = !reading.ranOut();
        outcome.readError = reading.readError();
      } else if (!sink.row(buffer->data())) {
        ok = false;
        error = "cannot write the rows";
      } else {
        // Advances only after the sink has taken the row; a failure leaves the loop through ok.
        iterator->nextRow();
      }
    }
  }
  // Reached on success and on each failure after beginRows succeeded, so a new early return above
  // would skip it.
  iterator->endRows();
  return ok;
}
