// Overflow-checked size arithmetic for plane, block and buffer sizes that derive from image geometry.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Quovane {

// Largest single block the pipeline allocates; sizes above it are treated like an overflow.
constexpr size_t kQVIMaxBlockBytes = size_t(1) << 40;

// out = a * b; false when the product overflows or exceeds the block cap.
inline bool checkedMul(size_t a, size_t b, size_t& out)
{
    size_t product;
    if (__builtin_mul_overflow(a, b, &product) || product > kQVIMaxBlockBytes)
        return false;
    out = product;
    return true;
}

// out = a * b * c with the same rule.
inline bool checkedMul(size_t a, size_t b, size_t c, size_t& out)
{
    size_t ab;
    return checkedMul(a, b, ab) && checkedMul(ab, c, out);
}

}  // namespace Quovane
