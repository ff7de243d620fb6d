// Overflow-checked size arithmetic for plane, block and buffer sizes that derive from image geometry.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Quovane {

// Largest plane or scratch block the pipeline allocates (sizes are 32-bit in its interfaces);
// larger sizes are refused like an overflow, never wrapped.
constexpr size_t kQVIMaxBlockBytes = UINT32_MAX;

// out = a * b; false when the product overflows or exceeds the block cap.
inline bool checkedMul(size_t a, size_t b, size_t &out) {
  size_t product;
  if (__builtin_mul_overflow(a, b, &product) || product > kQVIMaxBlockBytes) return false;
  out = product;
  return true;
}

// out = a * b * c with the same rule.
inline bool checkedMul(size_t a, size_t b, size_t c, size_t &out) {
  size_t ab;
  return checkedMul(a, b, ab) && checkedMul(ab, c, out);
}

}  // namespace Quovane
