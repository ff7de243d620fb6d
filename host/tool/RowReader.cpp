/*
 * Drives a frame's row iterator and hands each row to a sink. The region and the sub-sampled size
 * are set before beginRows, and the row and column counts are read after it, so they describe what
 * is really delivered. The sink's begin gets those counts once, before the first row.
 */
#include "RowReader.h"

#include <algorithm>
#include <memory>

#include "velimcore/RowBuffer.h"
#include "velimcore/SubSamplingRowIteratorInterface.h"

using namespace Velim;

namespace {
// The tool refuses rows beyond this size rather than allocate them.
const long long largestRowBytes = 1LL << 30;
} // namespace

bool pixelLayoutOf(int bitsPerPixel, PixelLayout &layout) {
  switch (bitsPerPixel) {
  case 8: layout = PixelLayout::Grey8; return true;
  case 16: layout = PixelLayout::Grey16; return true;
  // Both depths map to the layout that bytesPerPixel counts as 4 bytes a pixel.
  case 24:
  case 32: layout = PixelLayout::RGBX; return true;
  default: return false;
  }
}

int bytesPerPixel(PixelLayout layout) { return layout == PixelLayout::Grey8 ? 1 : layout == PixelLayout::Grey16 ? 2 : 4; }

bool readRows(ReadImageFileFrameInterface &frame, const RowRequest &request, RowSink &sink, std::string &error) {
  PixelLayout layout;
  if (!pixelLayoutOf(frame.getBitsPerPixel(), layout)) {
    error = "the frame's pixels (" + std::to_string(frame.getBitsPerPixel()) + " bits) cannot be delivered";
    return false;
  }
  std::unique_ptr<RowIteratorInterface> iterator(frame.createRowIterator());
  if (!iterator) {
    error = "the frame has no row iterator";
    return false;
  }
  // Either cast gives null when the iterator lacks that interface; this matters only if the
  // request needs it.
  auto *region = dynamic_cast<SubRegionRowIteratorInterface *>(iterator.get());
  auto *sampling = dynamic_cast<SubSamplingRowIteratorInterface *>(iterator.get());
  if (request.region) {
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
    // Size takes the columns first, unlike the request and the command line.
    sampling->setSubSampledSize(Size{request.columns, request.rows});
  }
  if (!iterator->beginRows()) {
    error = "the region does not overlap the image";
    return false;
  }
  int rows = iterator->numRows();
  int columns = iterator->numColumns();
  // Widened before multiplying: 1,000,000,000 columns of 4 bytes would overflow an int.
  long long rowBytes = static_cast<long long>(columns) * bytesPerPixel(layout);
  // The largest of the three sizes is taken, so that the buffer holds a row by each of these
  // measures. sampling is not null when subsample is set, as checked above.
  long long bufferBytes = std::max<long long>({rowBytes, iterator->bytesPerRow(),
                                               request.subsample ? sampling->bytesPerSubSampledRow() : 0});
  // The limit of 1 << 30 bytes also keeps the later cast of bufferBytes to int in range.
  bool ok = rows > 0 && columns > 0 && bufferBytes <= largestRowBytes;
  if (!ok) error = "the iterator delivers " + std::to_string(rows) + " rows of " + std::to_string(columns) + " columns";
  if (ok) ok = sink.begin(rows, columns, layout);
  if (ok) {
    RowBuffer buffer(static_cast<int>(bufferBytes));
    for (int r = 0; ok && r < rows; ++r) {
      iterator->readRow(buffer);
      ok = sink.row(buffer.data());
      iterator->nextRow();
    }
    if (!ok) error = "cannot write the rows";
  }
  // Reached on refusal and on a failed write too, so each beginRows that succeeded is matched.
  iterator->endRows();
  return ok;
}
