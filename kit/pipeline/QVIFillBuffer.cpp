/*
 * Manages one scratch block per band, all sized by a single pixel count through resize(). The
 * blocks belong to this object, while bandData_ is a parallel array of plain pointers for
 * borrowers.
 */
#include "QVIFillBuffer.h"

#include "QVICheckedSize.h"
#include "QVIPixel.h"
#include "QVUtilException.h"

#include <new>

namespace Quovane {

QVIFillBuffer::QVIFillBuffer(const QVIPixel &pixelProps) {
  pixelProps_ = new (std::nothrow) QVIPixel(pixelProps);
  if (!pixelProps_) throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
  numBands_ = pixelProps_->getNumBands();
  // A pixel without bands still gets one slot, so neither array has length zero.
  const size_t slots = numBands_ ? numBands_ : 1;
  buffers_ = new (std::nothrow) QVIByteBuffer[slots];
  bandData_ = new (std::nothrow) void *[slots]();
  if (!buffers_ || !bandData_) {
    // The destructor does not run when a constructor throws, so what was allocated is freed here;
    // deleting a null pointer is harmless.
    delete[] buffers_;
    delete[] bandData_;
    delete pixelProps_;
    throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
  }
}

QVIFillBuffer::~QVIFillBuffer() {
  delete pixelProps_;
  delete[] buffers_;
  delete[] bandData_;
}

bool QVIFillBuffer::resize(uint64_t pixelCount) {
  bool complete = true;
  grew_ = false;
  for (uint16_t b = 0; b < numBands_; ++b) {
    size_t bytes;
    const bool fits = checkedMul(size_t(pixelCount), pixelProps_->getSample(b)->getNumBytes(), bytes);
    const bool got = fits && buffers_[b].resize(uint32_t(bytes));
    grew_ = grew_ || buffers_[b].grew();
    // Pointers fetched through getBandData() before a resize may be stale, so each is taken again
    // here. The loop goes on after a failed band so that the later bands are refreshed too.
    bandData_[b] = buffers_[b].getData();
    complete = complete && got;
  }
  return complete;
}

void QVIFillBuffer::fillBytes(uint8_t value) {
  for (uint16_t b = 0; b < numBands_; ++b) buffers_[b].fillBytes(value);
}

}  // namespace Quovane
