#include "mg3/container/MG3MemoryEstimate.h"

#include <limits>

namespace Quovane {

namespace {

const uint64_t kFixedBytes = 11814;

QVStatusCode estimate(const MG3ImageInfo &info, uint64_t dataSize, double &out) {
  const uint16_t bands = info.getBands();
  if (bands == 0) return QV_STATUS_MG3_UNSUPPORTED_FORMAT;
  uint64_t entries;
  if (__builtin_mul_overflow(uint64_t(bands) * info.getPlanesPerBand(), info.getTotalSubblocks(), &entries))
    entries = std::numeric_limits<uint64_t>::max();
  out = double(entries) * 8.0 + double(dataSize) * 3.4 / bands;
  return QV_STATUS_SUCCESS;
}

// The estimate truncated to T and added to the fixed part, both saturating at T's maximum.
template <typename T>
T saturated(double value) {
  const T top = std::numeric_limits<T>::max();
  // The largest double below 2^64 (or 2^63) still converts; anything from there on saturates.
  if (!(value < double(top))) return top;
  const T truncated = static_cast<T>(value);
  return truncated > top - T(kFixedBytes) ? top : truncated + T(kFixedBytes);
}

}  // namespace

QVStatusCode mg3EstimatePlaneIndexBytes(const MG3ImageInfo &info, uint64_t dataSize, uint64_t &bytes) {
  double value;
  const QVStatusCode status = estimate(info, dataSize, value);
  if (status == QV_STATUS_SUCCESS) bytes = saturated<uint64_t>(value);
  return status;
}

QVStatusCode mg3EstimatePlaneIndexBytes(const MG3ImageInfo &info, uint64_t dataSize, int64_t &bytes) {
  double value;
  const QVStatusCode status = estimate(info, dataSize, value);
  if (status == QV_STATUS_SUCCESS) bytes = saturated<int64_t>(value);
  return status;
}

}  // namespace Quovane
