// Writes one sample value into a row of samples of 1, 2, 4 or 8 bytes.
#pragma once

#include <cstdint>
#include <cstring>

namespace Quovane {

template <typename T>
inline void fillTyped(uint8_t *dst, uint32_t count, const void *value) {
  T v;
  memcpy(&v, value, sizeof(T));
  for (uint32_t i = 0; i < count; ++i, dst += sizeof(T)) memcpy(dst, &v, sizeof(T));
}

// False for a sample size other than 1, 2, 4 or 8 (nothing is written then).
inline bool fillSamples(uint8_t *dst, uint32_t count, const void *value, uint32_t sampleSize) {
  switch (sampleSize) {
    case 1:
      memset(dst, *static_cast<const uint8_t *>(value), count);
      return true;
    case 2:
      fillTyped<uint16_t>(dst, count, value);
      return true;
    case 4:
      fillTyped<uint32_t>(dst, count, value);
      return true;
    case 8:
      fillTyped<uint64_t>(dst, count, value);
      return true;
    default:
      return false;
  }
}

}  // namespace Quovane
