/*
 * Stores an image as one memory plane per band and moves the samples of a rectangular window
 * between those planes and other layouts: pixel interleaved, band sequential, separate bands or
 * free strides. Every constructor ends in init, which checks the window, copies the pixel
 * description and either adopts given planes or allocates zeroed ones. Windows made from a parent
 * use the parent's planes, so they see each other's writes and need those planes to stay alive.
 * The scratch and offset arrays are shared by the import and export calls, even const ones, so two
 * such calls on one object must not run at the same time.
 */
#include "QVIRasterBuffer.h"

#include "QVIByteSwap.h"
#include "QVICheckedSize.h"
#include "QVISampleFill.h"
#include "QVUtilException.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace Quovane {

// The window is the whole buffer. Planes passed in bandData are used in place; with null, init
// allocates them.
QVIRasterBuffer::QVIRasterBuffer(const QVIPixel &pixelProps, uint32_t cols, uint32_t rows, void **bandData) {
  init(pixelProps, cols, rows, 0, 0, cols, rows, bandData);
}

QVIRasterBuffer::QVIRasterBuffer(const QVIPixel &pixelProps, uint32_t totalCols, uint32_t totalRows,
                                 uint32_t windowColOffset, uint32_t windowRowOffset, uint32_t windowCols,
                                 uint32_t windowRows, void **bandData) {
  init(pixelProps, totalCols, totalRows, windowColOffset, windowRowOffset, windowCols, windowRows, bandData);
}

static void requireInside(uint32_t delta, uint32_t size, uint32_t parentSize) {
  // Compares against the remaining space instead of adding delta and size, because the 32-bit sum
  // could wrap: 10 + 4294967290 gives 4 and would look acceptable. With a parent of 100 and a
  // delta of 90, a size of 20 exceeds the remaining 10 and throws.
  if (delta > parentSize || size > parentSize - delta) throw QVUtilException(QV_STATUS_BUFFER_WINDOW_FAILED);
}

// The new window runs from the given corner to the end of the parent's window. The checks come
// first so that the subtractions below cannot wrap; a delta equal to the parent's size is allowed
// and gives an empty window.
QVIRasterBuffer::QVIRasterBuffer(const QVIRasterBuffer &parent, uint32_t colDelta, uint32_t rowDelta) {
  requireInside(colDelta, 0, parent.windowCols_);
  requireInside(rowDelta, 0, parent.windowRows_);
  // Deltas count from the parent's window, while the stored offsets count from the full buffer: a
  // parent offset of 100 and a delta of 20 give 120.
  init(*parent.pixelProps_, parent.totalCols_, parent.totalRows_, parent.windowColOffset_ + colDelta,
       parent.windowRowOffset_ + rowDelta, parent.windowCols_ - colDelta, parent.windowRows_ - rowDelta,
       parent.bandData_);
}

QVIRasterBuffer::QVIRasterBuffer(const QVIRasterBuffer &parent, uint32_t colDelta, uint32_t rowDelta, uint32_t cols,
                                 uint32_t rows) {
  // Checked against the parent's window and not the full buffer, so a nested window can never be
  // larger than the one it came from.
  requireInside(colDelta, cols, parent.windowCols_);
  requireInside(rowDelta, rows, parent.windowRows_);
  init(*parent.pixelProps_, parent.totalCols_, parent.totalRows_, parent.windowColOffset_ + colDelta,
       parent.windowRowOffset_ + rowDelta, cols, rows, parent.bandData_);
}

QVIRasterBuffer::~QVIRasterBuffer() { release(); }

// Serves the destructor and also a failed init, since a constructor that throws never gets its
// destructor run. It therefore has to cope with a half-built object. Planes that came from outside
// are only forgotten, not freed.
void QVIRasterBuffer::release() {
  if (ownsData_ && bandData_) {
    for (uint16_t b = 0; b < numBands_; ++b) free(bandData_[b]);
    delete[] bandData_;
  }
  bandData_ = nullptr;
  delete[] windowBandData_;
  delete[] scratch_;
  delete[] offsets_;
  delete[] sampleSizes_;
  delete pixelProps_;
  windowBandData_ = nullptr;
  scratch_ = nullptr;
  offsets_ = nullptr;
  sampleSizes_ = nullptr;
  pixelProps_ = nullptr;
}

void QVIRasterBuffer::init(const QVIPixel &pixelProps, uint32_t totalCols, uint32_t totalRows, uint32_t windowColOffset,
                           uint32_t windowRowOffset, uint32_t windowCols, uint32_t windowRows, void **bandData) {
  requireInside(windowColOffset, windowCols, totalCols);
  requireInside(windowRowOffset, windowRows, totalRows);
  totalCols_ = totalCols;
  totalRows_ = totalRows;
  windowColOffset_ = windowColOffset;
  windowRowOffset_ = windowRowOffset;
  windowCols_ = windowCols;
  windowRows_ = windowRows;
  try {
    // A private copy, so the caller's pixel description may change or go away afterwards.
    pixelProps_ = new (std::nothrow) QVIPixel(pixelProps);
    if (!pixelProps_) throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
    numBands_ = pixelProps_->getNumBands();
    // At least one element is allocated even for a description without bands. The pointer arrays
    // are zero-initialized, so entries not yet set are null.
    sampleSizes_ = new (std::nothrow) uint32_t[numBands_ ? numBands_ : 1];
    windowBandData_ = new (std::nothrow) void *[numBands_ ? numBands_ : 1]();
    scratch_ = new (std::nothrow) void *[numBands_ ? numBands_ : 1]();
    offsets_ = new (std::nothrow) size_t[numBands_ ? numBands_ : 1]();
    if (!sampleSizes_ || !windowBandData_ || !scratch_ || !offsets_) throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
    for (uint16_t b = 0; b < numBands_; ++b) sampleSizes_[b] = pixelProps_->getSample(b)->getNumBytes();

    if (bandData) {
      bandData_ = bandData;
    } else {
      // Set before the planes are allocated, so that release frees the ones obtained so far if a
      // later one fails; the remaining entries are null, which free ignores.
      ownsData_ = true;
      bandData_ = new (std::nothrow) void *[numBands_ ? numBands_ : 1]();
      if (!bandData_) throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
      for (uint16_t b = 0; b < numBands_; ++b) {
        size_t bytes;
        // A plane size that does not fit size_t is reported like a failed allocation, instead of
        // wrapping to a plane that is too small.
        if (!checkedMul(totalCols, totalRows, sampleSizes_[b], bytes)) throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
        // calloc may return null for zero bytes, which would look like a failure, hence the
        // minimum of one. The samples start out as zero.
        bandData_[b] = calloc(bytes ? bytes : 1, 1);
        if (!bandData_[b]) throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
      }
    }
    // Needs the planes, sample sizes and total width set above. With a total width of 100, a
    // window at column 10, row 2 and 2-byte samples, the window starts (2 * 100 + 10) * 2 = 420
    // bytes into the plane.
    for (uint16_t b = 0; b < numBands_; ++b)
      windowBandData_[b] = getTotalSamplePtr(windowColOffset, windowRowOffset, b);
  } catch (...) {
    // Frees what was built up to this point, then passes the original exception on.
    release();
    throw;
  }
}

// Takes full-buffer coordinates. The lower bound is tested first so that the subtraction cannot
// wrap, and offset plus size is never formed.
bool QVIRasterBuffer::inWindow(uint32_t col, uint32_t row) const {
  return col >= windowColOffset_ && col - windowColOffset_ < windowCols_ && row >= windowRowOffset_ &&
         row - windowRowOffset_ < windowRows_;
}

// Coordinates count from the full buffer and are not checked. The row is widened before
// multiplying, since row times width can exceed 32 bits.
void *QVIRasterBuffer::getTotalSamplePtr(uint32_t col, uint32_t row, uint16_t band) const {
  return static_cast<uint8_t *>(bandData_[band]) + (size_t(row) * totalCols_ + col) * sampleSizes_[band];
}

// Coordinates count from the window's corner, but a row step is still the full buffer width,
// because the window lies inside the larger plane.
void *QVIRasterBuffer::getWindowSamplePtr(uint32_t col, uint32_t row, uint16_t band) const {
  return static_cast<uint8_t *>(windowBandData_[band]) + (size_t(row) * totalCols_ + col) * sampleSizes_[band];
}

// Start of a window row in one band. The row loops below go through it because consecutive window
// rows are not adjacent in memory when the window is narrower than the buffer.
uint8_t *QVIRasterBuffer::windowRow(uint16_t band, uint32_t row) const {
  return static_cast<uint8_t *>(windowBandData_[band]) + size_t(row) * getRowBytes(band);
}

QVStatusCode QVIRasterBuffer::copyFrom(const QVIRasterBuffer &source) {
  // Checked before the first band is copied, so incompatible buffers leave this one unchanged.
  QVStatusCode status = pixelProps_->checkCompatibility(*source.pixelProps_);
  if (status != QV_STATUS_SUCCESS) return status;
  for (uint16_t b = 0; b < numBands_; ++b) copyBandFrom(b, source, b);
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIRasterBuffer::copyBandFrom(uint16_t band, const QVIRasterBuffer &source, uint16_t sourceBand) {
  // Only the area common to both windows is copied, aligned at their top left corners; a 100 by 50
  // window and an 80 by 60 one share 80 by 50. Samples outside it keep their values. The byte
  // count uses this buffer's sample size, so the source band must have the same one.
  const uint32_t cols = windowCols_ < source.windowCols_ ? windowCols_ : source.windowCols_;
  const uint32_t rows = windowRows_ < source.windowRows_ ? windowRows_ : source.windowRows_;
  const size_t bytes = size_t(cols) * sampleSizes_[band];
  // Both buffers may be windows on the same planes, so the two ranges can overlap within a row;
  // memcpy does not allow that.
  for (uint32_t r = 0; r < rows; ++r) memmove(windowRow(band, r), source.windowRow(sourceBand, r), bytes);
  return QV_STATUS_SUCCESS;
}

namespace {

// One band of one row between the window (contiguous samples) and packed pixels (pixelStride apart).
template <typename T>
void transferBandRow(uint8_t *window, uint8_t *packed, uint32_t cols, size_t pixelStride, bool intoWindow) {
  // Samples go through memcpy because packed addresses need not be aligned: after a 1-byte band, a
  // 2-byte sample starts at offset 1. The fixed size still lets the copy become a plain load and
  // store.
  if (intoWindow) {
    for (uint32_t c = 0; c < cols; ++c, window += sizeof(T), packed += pixelStride) memcpy(window, packed, sizeof(T));
  } else {
    for (uint32_t c = 0; c < cols; ++c, window += sizeof(T), packed += pixelStride) memcpy(packed, window, sizeof(T));
  }
}

// Three bands of one sample size in one pass (RGB, the common case of every codec).
template <typename T>
void transferThreeBandRow(uint8_t *const *window, uint8_t *packed, uint32_t cols, size_t pixelStride,
                          const size_t *offsets, bool intoWindow) {
  // The window pointers advance by one sample and the packed ones by a whole pixel, so all three
  // bands are handled in a single walk over the packed row.
  uint8_t *w0 = window[0];
  uint8_t *w1 = window[1];
  uint8_t *w2 = window[2];
  uint8_t *p0 = packed + offsets[0];
  uint8_t *p1 = packed + offsets[1];
  uint8_t *p2 = packed + offsets[2];
  if (intoWindow) {
    for (uint32_t c = 0; c < cols; ++c, w0 += sizeof(T), w1 += sizeof(T), w2 += sizeof(T), p0 += pixelStride,
                  p1 += pixelStride, p2 += pixelStride) {
      memcpy(w0, p0, sizeof(T));
      memcpy(w1, p1, sizeof(T));
      memcpy(w2, p2, sizeof(T));
    }
  } else {
    for (uint32_t c = 0; c < cols; ++c, w0 += sizeof(T), w1 += sizeof(T), w2 += sizeof(T), p0 += pixelStride,
                  p1 += pixelStride, p2 += pixelStride) {
      memcpy(p0, w0, sizeof(T));
      memcpy(p1, w1, sizeof(T));
      memcpy(p2, w2, sizeof(T));
    }
  }
}

void transferBandRowOfSize(uint32_t size, uint8_t *window, uint8_t *packed, uint32_t cols, size_t pixelStride,
                           bool intoWindow) {
  switch (size) {
    case 1:
      transferBandRow<uint8_t>(window, packed, cols, pixelStride, intoWindow);
      break;
    case 2:
      transferBandRow<uint16_t>(window, packed, cols, pixelStride, intoWindow);
      break;
    case 4:
      transferBandRow<uint32_t>(window, packed, cols, pixelStride, intoWindow);
      break;
    case 8:
      transferBandRow<uint64_t>(window, packed, cols, pixelStride, intoWindow);
      break;
    default:
      // Other sample sizes are copied with a length known only at run time.
      for (uint32_t c = 0; c < cols; ++c, window += size, packed += pixelStride)
        memcpy(intoWindow ? window : packed, intoWindow ? packed : window, size);
  }
}

}  // namespace

// Offsets of the bands inside a pixel without padding: sample sizes 1, 2 and 1 give 0, 1 and 3.
// The returned array belongs to the buffer and holds until the next call that fills it, including
// exportWithStrides.
const size_t *QVIRasterBuffer::packedBandOffsets() const {
  size_t offset = 0;
  for (uint16_t b = 0; b < numBands_; ++b) {
    offsets_[b] = offset;
    offset += sampleSizes_[b];
  }
  return offsets_;
}

void QVIRasterBuffer::transferInterleaved(uint8_t *base, size_t pixelStride, size_t rowStride,
                                          const size_t *bandOffsets, bool intoWindow) const {
  transferInterleavedRows(base, pixelStride, rowStride, bandOffsets, intoWindow, 0, windowRows_);
}

void QVIRasterBuffer::transferInterleavedRows(uint8_t *base, size_t pixelStride, size_t rowStride,
                                              const size_t *bandOffsets, bool intoWindow, uint32_t firstRow,
                                              uint32_t numRows) const {
  // The one-pass path needs three bands of equal sample size, and below it is used for 1 and 2
  // byte samples only. Everything else goes band by band.
  const bool threeUniform = numBands_ == 3 && sampleSizes_[0] == sampleSizes_[1] && sampleSizes_[0] == sampleSizes_[2];
  uint8_t *rows[3];
  for (uint32_t r = firstRow; r < firstRow + numRows; ++r) {
    // base belongs to firstRow and not to row 0 of the window, so a caller can move an image in
    // strips with a buffer that holds just one strip. The row range is not checked and must lie
    // within the window.
    uint8_t *packed = base + size_t(r - firstRow) * rowStride;
    if (threeUniform && (sampleSizes_[0] == 1 || sampleSizes_[0] == 2)) {
      for (uint16_t b = 0; b < 3; ++b) rows[b] = windowRow(b, r);
      if (sampleSizes_[0] == 1)
        transferThreeBandRow<uint8_t>(rows, packed, windowCols_, pixelStride, bandOffsets, intoWindow);
      else
        transferThreeBandRow<uint16_t>(rows, packed, windowCols_, pixelStride, bandOffsets, intoWindow);
      continue;
    }
    for (uint16_t b = 0; b < numBands_; ++b) {
      // When a pixel step equals the sample size, the band's samples are adjacent on the packed
      // side too, as with one band or a planar layout, and a whole row is copied at once.
      if (pixelStride == sampleSizes_[b]) {
        const size_t bytes = size_t(windowCols_) * sampleSizes_[b];
        if (intoWindow)
          memcpy(windowRow(b, r), packed + bandOffsets[b], bytes);
        else
          memcpy(packed + bandOffsets[b], windowRow(b, r), bytes);
      } else {
        transferBandRowOfSize(sampleSizes_[b], windowRow(b, r), packed + bandOffsets[b], windowCols_, pixelStride,
                              intoWindow);
      }
    }
  }
}

// Returns false when the byte count of the packed window does not fit size_t.
bool QVIRasterBuffer::windowByteSize(size_t &bytes) const {
  return checkedMul(pixelProps_->getNumBytes(), windowCols_, windowRows_, bytes);
}

QVStatusCode QVIRasterBuffer::importPixelInterleaved(const void *source) {
  const size_t pixelBytes = pixelProps_->getNumBytes();
  // The cast drops const only to share the transfer code with the exports; with intoWindow true
  // the source is just read. Rows are expected to follow each other without padding.
  transferInterleaved(static_cast<uint8_t *>(const_cast<void *>(source)), pixelBytes, pixelBytes * windowCols_,
                      packedBandOffsets(), true);
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIRasterBuffer::importBands(const void *const *sources) {
  for (uint16_t b = 0; b < numBands_; ++b) {
    // Each source holds only the window, row after row without gaps, so it advances by the window
    // width while the destination advances by the buffer's own row size.
    const size_t bytes = size_t(windowCols_) * sampleSizes_[b];
    const uint8_t *src = static_cast<const uint8_t *>(sources[b]);
    for (uint32_t r = 0; r < windowRows_; ++r, src += bytes) memcpy(windowRow(b, r), src, bytes);
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIRasterBuffer::importBandSequential(const void *source) {
  const uint8_t *start = static_cast<const uint8_t *>(source);
  for (uint16_t b = 0; b < numBands_; ++b) {
    // Splits the block into one start address per band and lets importBands do the copying. The
    // const cast is needed only because scratch_ holds plain pointers; importBands does not write
    // through them.
    scratch_[b] = const_cast<uint8_t *>(start);
    start += getWindowSize() * sampleSizes_[b];
  }
  return importBands(scratch_);
}

QVStatusCode QVIRasterBuffer::exportPixelInterleaved(void *&destination) {
  size_t bytes;
  if (!windowByteSize(bytes)) return QV_STATUS_OUT_OF_MEMORY;
  // With a null destination the block comes from malloc and belongs to the caller, who must
  // release it with free. A destination passed in must have room for the whole packed window.
  const bool allocated = !destination;
  if (allocated) {
    destination = malloc(bytes ? bytes : 1);
    if (!destination) return QV_STATUS_OUT_OF_MEMORY;
  }
  // A buffer without bands counts as size 1 and so passes the test. Eight-byte samples are turned
  // down here, whereas exportBands has no such limit.
  const uint32_t size0 = numBands_ ? sampleSizes_[0] : 1;
  if (size0 != 1 && size0 != 2 && size0 != 4) {
    // The caller gets nothing back that it would have to free on a failure.
    if (allocated) {
      free(destination);
      destination = nullptr;
    }
    return QV_STATUS_UNSUPPORTED_DATATYPE;
  }
  const size_t pixelBytes = pixelProps_->getNumBytes();
  transferInterleaved(static_cast<uint8_t *>(destination), pixelBytes, pixelBytes * windowCols_, packedBandOffsets(),
                      false);
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIRasterBuffer::exportWithStrides(void *destination, size_t pixelStride, size_t rowStride,
                                                size_t bandStride) {
  // The three strides describe many layouts. For 8-bit RGB 100 pixels wide, strides of 3, 300 and
  // 1 (pixel, row, band) interleave by pixel, while 1, 300 and 100 interleave by line. The
  // destination must already be large enough; nothing is allocated or checked here.
  for (uint16_t b = 0; b < numBands_; ++b) offsets_[b] = b * bandStride;
  transferInterleaved(static_cast<uint8_t *>(destination), pixelStride, rowStride, offsets_, false);
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIRasterBuffer::exportBands(void **&destinations) {
  // With null, the pointer array and every plane are allocated separately with the C allocator, so
  // the caller frees each plane and then the array.
  if (!destinations) {
    void **allocated = static_cast<void **>(calloc(numBands_ ? numBands_ : 1, sizeof(void *)));
    if (!allocated) return QV_STATUS_OUT_OF_MEMORY;
    for (uint16_t b = 0; b < numBands_; ++b) {
      size_t bytes;
      if (!checkedMul(windowCols_, windowRows_, sampleSizes_[b], bytes) ||
          !(allocated[b] = malloc(bytes ? bytes : 1))) {
        // Band b itself got no memory, so only the planes before it are released.
        for (uint16_t k = 0; k < b; ++k) free(allocated[k]);
        free(allocated);
        return QV_STATUS_OUT_OF_MEMORY;
      }
    }
    // Handed over only once all planes exist; after a failure the caller's pointer is still null.
    destinations = allocated;
  }
  for (uint16_t b = 0; b < numBands_; ++b) {
    const size_t bytes = size_t(windowCols_) * sampleSizes_[b];
    uint8_t *dst = static_cast<uint8_t *>(destinations[b]);
    for (uint32_t r = 0; r < windowRows_; ++r, dst += bytes) memcpy(dst, windowRow(b, r), bytes);
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIRasterBuffer::exportBandSequential(void *&block) {
  size_t bytes;
  if (!windowByteSize(bytes)) return QV_STATUS_OUT_OF_MEMORY;
  if (!block) {
    block = malloc(bytes ? bytes : 1);
    if (!block) return QV_STATUS_OUT_OF_MEMORY;
  }
  uint8_t *start = static_cast<uint8_t *>(block);
  for (uint16_t b = 0; b < numBands_; ++b) {
    // Each band gets its start address inside the single block. Since scratch_ is not null,
    // exportBands writes to these addresses and allocates nothing.
    scratch_[b] = start;
    start += getWindowSize() * sampleSizes_[b];
  }
  return exportBands(scratch_);
}

// Works row by row, because the bytes between two window rows belong to the buffer outside the
// window and must be kept.
void QVIRasterBuffer::clearWindow() {
  for (uint16_t b = 0; b < numBands_; ++b)
    for (uint32_t r = 0; r < windowRows_; ++r) memset(windowRow(b, r), 0, size_t(windowCols_) * sampleSizes_[b]);
}

QVStatusCode QVIRasterBuffer::fillBandArea(uint16_t band, uint32_t cols, uint32_t rows, const void *value) {
  // The area starts at the window's top left corner and is cut to the window, so oversized counts
  // are accepted.
  if (cols > windowCols_) cols = windowCols_;
  if (rows > windowRows_) rows = windowRows_;
  const uint32_t size = sampleSizes_[band];
  // Tested before the first write, so an unsupported size leaves the band untouched. The value
  // must point to one sample of the band's size.
  if (size != 1 && size != 2 && size != 4 && size != 8) return QV_STATUS_UNSUPPORTED_DATATYPE;
  for (uint32_t r = 0; r < rows; ++r) fillSamples(windowRow(band, r), cols, value, size);
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIRasterBuffer::fill(const QVIPixel &pixel) {
  // A pixel with fewer bands than the buffer would be read past its end.
  if (pixel.getNumBands() < numBands_) return QV_STATUS_BAND_COUNT_MISMATCH;
  // Further bands of the pixel are ignored. Bands are filled in order, so those before an
  // unsupported one have already changed when the status comes back.
  for (uint16_t b = 0; b < numBands_; ++b) {
    QVStatusCode status = fillBandArea(b, windowCols_, windowRows_, pixel.getSampleValueAddr(b));
    if (status != QV_STATUS_SUCCESS) return status;
  }
  return QV_STATUS_SUCCESS;
}

// Swaps the window's samples in place, so a second call restores them. One-byte samples fall into
// the default case and return the status, with earlier bands already swapped. The row size is
// passed along so that samples beside the window are stepped over.
QVStatusCode QVIRasterBuffer::byteSwap() {
  for (uint16_t b = 0; b < numBands_; ++b) {
    switch (sampleSizes_[b]) {
      case 2:
        byteSwap16(windowBandData_[b], windowCols_, windowRows_, getRowBytes(b));
        break;
      case 4:
        byteSwap32(windowBandData_[b], windowCols_, windowRows_, getRowBytes(b));
        break;
      case 8:
        byteSwap64(windowBandData_[b], windowCols_, windowRows_, getRowBytes(b));
        break;
      default:
        return QV_STATUS_UNSUPPORTED_DATATYPE;
    }
  }
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
