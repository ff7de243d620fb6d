// In-memory block of pixels: one row-major plane per band, with a rectangular window inside the planes
// that every copy, import, export, merge and decode works on.
#pragma once

#include "QVIPixel.h"
#include "QVStatus.h"

#include <cstddef>
#include <cstdint>

namespace Quovane {

class QVIOStreamInf;
class QVIRunMask;
class QVIMaskSource;
class QVIScene;

// value rounded up to a multiple of step (unchanged when step is 0).
inline uint32_t alignUp(uint32_t value, uint32_t step) {
  return step == 0 || value % step == 0 ? value : value + step - value % step;
}

class QVIRasterBuffer {
 public:
  // Without band data the buffer allocates zero-filled planes and owns them. With band data it uses the
  // caller's plane array in place and never frees it. Every constructor throws QVUtilException:
  // QV_STATUS_OUT_OF_MEMORY when an allocation fails or a plane would exceed the kit's block size,
  // QV_STATUS_BUFFER_WINDOW_FAILED when the window does not lie inside the planes (or, for the parent
  // forms, inside the parent's window).
  QVIRasterBuffer(const QVIPixel &pixelProps, uint32_t cols, uint32_t rows, void **bandData);
  QVIRasterBuffer(const QVIPixel &pixelProps, uint32_t totalCols, uint32_t totalRows, uint32_t windowColOffset,
                  uint32_t windowRowOffset, uint32_t windowCols, uint32_t windowRows, void **bandData);
  QVIRasterBuffer(const QVIRasterBuffer &parent, uint32_t colDelta, uint32_t rowDelta);
  QVIRasterBuffer(const QVIRasterBuffer &parent, uint32_t colDelta, uint32_t rowDelta, uint32_t cols, uint32_t rows);
  ~QVIRasterBuffer();
  QVIRasterBuffer(const QVIRasterBuffer &) = delete;
  QVIRasterBuffer &operator=(const QVIRasterBuffer &) = delete;

  const QVIPixel &getPixelProps() const { return *pixelProps_; }
  uint16_t getNumBands() const { return numBands_; }
  uint32_t getTotalNumCols() const { return totalCols_; }
  uint32_t getTotalNumRows() const { return totalRows_; }
  uint32_t getNumCols() const { return windowCols_; }
  uint32_t getNumRows() const { return windowRows_; }
  uint32_t getWindowColOffset() const { return windowColOffset_; }
  uint32_t getWindowRowOffset() const { return windowRowOffset_; }
  uint64_t getTotalSize() const { return uint64_t(totalCols_) * totalRows_; }
  uint64_t getWindowSize() const { return uint64_t(windowCols_) * windowRows_; }
  void **getTotalBandData() const { return bandData_; }
  void *getTotalBandData(uint16_t band) const { return bandData_[band]; }
  void **getWindowBandData() const { return windowBandData_; }
  void *getWindowBandData(uint16_t band) const { return windowBandData_[band]; }
  uint32_t getSampleSize(uint16_t band) const { return sampleSizes_[band]; }
  // Bytes from one row of a band's plane to the next.
  size_t getRowBytes(uint16_t band) const { return size_t(totalCols_) * sampleSizes_[band]; }

  bool inWindow(uint32_t col, uint32_t row) const;
  void *getTotalSamplePtr(uint32_t col, uint32_t row, uint16_t band) const;
  void *getWindowSamplePtr(uint32_t col, uint32_t row, uint16_t band) const;

  // Copies the common upper-left area of the two windows.
  QVStatusCode copyFrom(const QVIRasterBuffer &source);
  QVStatusCode copyBandFrom(uint16_t band, const QVIRasterBuffer &source, uint16_t sourceBand);

  QVStatusCode importPixelInterleaved(const void *source);
  QVStatusCode importBands(const void *const *sources);
  QVStatusCode importBandSequential(const void *source);
  QVStatusCode importBandSequentialFromStream(QVIOStreamInf &stream);
  QVStatusCode importPixelInterleavedFromStream(QVIOStreamInf &stream);

  // A null destination is allocated (malloc) and handed to the caller, who frees it.
  QVStatusCode exportPixelInterleaved(void *&destination);
  QVStatusCode exportWithStrides(void *destination, size_t pixelStride, size_t rowStride, size_t bandStride);
  // A null array is allocated with one malloc'd block per band; the caller frees the blocks and the array.
  QVStatusCode exportBands(void **&destinations);
  QVStatusCode exportBandSequential(void *&block);
  QVStatusCode exportBandSequentialToStream(QVIOStreamInf &stream);
  QVStatusCode exportPixelInterleavedToStream(QVIOStreamInf &stream);

  void clearWindow();
  QVStatusCode fill(const QVIPixel &pixel);
  // Writes value (the band's sample size) into the upper-left cols x rows of the band's window.
  QVStatusCode fillBandArea(uint16_t band, uint32_t cols, uint32_t rows, const void *value);
  QVStatusCode byteSwap();

  // Merging of a source window into this one (see QVIMergeMethod).
  QVStatusCode merge(int32_t method, const QVIRasterBuffer &source, const QVIPixel *noData, double magnification);
  QVStatusCode mergeWithMask(int32_t method, const QVIRasterBuffer &source, const QVIPixel *noData,
                             QVIMaskSource *maskSource, const QVIScene &scene);
  QVStatusCode mergeExact(const QVIRasterBuffer &source, const QVIPixel *noData);
  QVStatusCode copyFromThroughMask(const QVIRasterBuffer &source, const QVIRunMask &mask);
  QVStatusCode copyBandFromThroughMask(uint16_t band, const QVIRasterBuffer &source, uint16_t sourceBand,
                                       const QVIRunMask &mask);
  QVStatusCode fillRuns(const QVIRunMask &mask, const QVIPixel *pixel);

 private:
  void init(const QVIPixel &pixelProps, uint32_t totalCols, uint32_t totalRows, uint32_t windowColOffset,
            uint32_t windowRowOffset, uint32_t windowCols, uint32_t windowRows, void **bandData);
  void release();
  uint8_t *windowRow(uint16_t band, uint32_t row) const;
  // Moves the window to or from pixels packed at base + row x rowStride + col x pixelStride + band offset.
  void transferInterleaved(uint8_t *base, size_t pixelStride, size_t rowStride, const size_t *bandOffsets,
                           bool intoWindow) const;
  void transferInterleavedRows(uint8_t *base, size_t pixelStride, size_t rowStride, const size_t *bandOffsets,
                               bool intoWindow, uint32_t firstRow, uint32_t numRows) const;
  QVStatusCode importFromStream(QVIOStreamInf &stream, bool interleaved);
  // Each band's byte offset inside a packed pixel, each sample with its own size (in offsets_).
  const size_t *packedBandOffsets() const;
  bool windowByteSize(size_t &bytes) const;
  QVStatusCode copyBandThroughMask(uint16_t band, const QVIRasterBuffer &source, uint16_t sourceBand,
                                   const QVIRunMask &mask);

  void **bandData_ = nullptr;
  void **windowBandData_ = nullptr;
  bool ownsData_ = false;
  void **scratch_ = nullptr;
  size_t *offsets_ = nullptr;
  uint32_t *sampleSizes_ = nullptr;
  QVIPixel *pixelProps_ = nullptr;
  uint16_t numBands_ = 0;
  uint32_t totalCols_ = 0;
  uint32_t totalRows_ = 0;
  uint32_t windowColOffset_ = 0;
  uint32_t windowRowOffset_ = 0;
  uint32_t windowCols_ = 0;
  uint32_t windowRows_ = 0;
};

}  // namespace Quovane
