// trunc(x) of a resampling position as an index, defined for NaN and for values beyond 32 bits.
#pragma once

#include <cstdint>

namespace Quovane {

inline int32_t truncatePosition(float x) {
  if (!(x == x)) return 0;
  if (x >= 2147483648.0f) return INT32_MAX;
  if (x <= -2147483648.0f) return INT32_MIN;
  return int32_t(x);
}

}  // namespace Quovane
