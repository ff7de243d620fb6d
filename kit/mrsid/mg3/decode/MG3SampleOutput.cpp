#include "mg3/decode/MG3SampleOutput.h"

#include <algorithm>
#include <limits>

#include "mg3/container/MG3SampleType.h"

namespace Quovane {

namespace {

template <typename T>
void narrow(const int32_t *src, T *dst, size_t n, int32_t low, int32_t high) {
  // Below the minimum gives the minimum, then above the maximum the maximum. For a range in order that
  // is a max and a min, which the compiler turns into vector instructions; a reversed range keeps the
  // two tests in that order.
  if (low <= high) {
    for (size_t i = 0; i < n; ++i) dst[i] = static_cast<T>(std::min(std::max(src[i], low), high));
    return;
  }
  for (size_t i = 0; i < n; ++i) dst[i] = static_cast<T>(src[i] < low ? low : src[i] > high ? high : src[i]);
}

template <typename T>
void typeRange(int32_t &low, int32_t &high) {
  low = std::numeric_limits<T>::min();
  high = std::numeric_limits<T>::max();
}

}  // namespace

bool mg3OutputRange(int32_t outputType, int32_t minimum, int32_t maximum, int32_t &low, int32_t &high) {
  int32_t lowest, highest;
  switch (outputType) {
    case MG3_SAMPLE_UINT8:
      typeRange<uint8_t>(lowest, highest);
      break;
    case MG3_SAMPLE_SINT8:
      typeRange<int8_t>(lowest, highest);
      break;
    case MG3_SAMPLE_UINT16:
      typeRange<uint16_t>(lowest, highest);
      break;
    case MG3_SAMPLE_SINT16:
      typeRange<int16_t>(lowest, highest);
      break;
    default:
      return false;
  }
  low = std::min(std::max(minimum, lowest), highest);
  high = std::min(std::max(maximum, lowest), highest);
  return true;
}

uint32_t mg3OutputBytes(int32_t outputType) {
  return outputType == MG3_SAMPLE_UINT16 || outputType == MG3_SAMPLE_SINT16 ? 2 : 1;
}

void mg3WriteSamples(int32_t outputType, const int32_t *src, void *dst, size_t n, int32_t low, int32_t high) {
  switch (outputType) {
    case MG3_SAMPLE_UINT8:
      narrow(src, static_cast<uint8_t *>(dst), n, low, high);
      break;
    case MG3_SAMPLE_SINT8:
      narrow(src, static_cast<int8_t *>(dst), n, low, high);
      break;
    case MG3_SAMPLE_UINT16:
      narrow(src, static_cast<uint16_t *>(dst), n, low, high);
      break;
    case MG3_SAMPLE_SINT16:
      narrow(src, static_cast<int16_t *>(dst), n, low, high);
      break;
    default:
      break;
  }
}

}  // namespace Quovane
