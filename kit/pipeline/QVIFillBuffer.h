// Per-band scratch planes into which a tile is read before it is merged onto a strip; shared by every
// tile of a mosaic, so it grows to the largest tile read once and is then reused.
#pragma once

#include "QVIByteBuffer.h"

#include <cstddef>
#include <cstdint>

namespace Quovane {

class QVIPixel;

class QVIFillBuffer {
 public:
  // Throws QVUtilException(QV_STATUS_OUT_OF_MEMORY) when an allocation fails.
  explicit QVIFillBuffer(const QVIPixel &pixelProps);
  ~QVIFillBuffer();
  QVIFillBuffer(const QVIFillBuffer &) = delete;
  QVIFillBuffer &operator=(const QVIFillBuffer &) = delete;

  // Gives every band room for pixelCount samples; false unless every band got its block (also when the
  // byte size would exceed a block's 32-bit size).
  bool resize(uint64_t pixelCount);
  // The per-band planes, in the form a raster buffer borrows.
  void **getBandData() const { return bandData_; }
  const QVIPixel &getPixelProps() const { return *pixelProps_; }
  void fillBytes(uint8_t value);
  bool grew() const { return grew_; }

 private:
  QVIByteBuffer *buffers_ = nullptr;
  QVIPixel *pixelProps_ = nullptr;
  uint16_t numBands_ = 0;
  void **bandData_ = nullptr;
  bool grew_ = false;
};

}  // namespace Quovane
