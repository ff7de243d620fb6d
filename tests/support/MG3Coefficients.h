// Test-side wavelet coefficients of an MG3 image: a plane of signed values, the subband sizes of an
// image's level table, and the exact rounded division that the lifting steps use. Standard C++ only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mg3test {

struct Plane {
  int32_t width = 0, height = 0;
  std::vector<int32_t> values;

  Plane() = default;
  Plane(int32_t w, int32_t h) : width(w), height(h), values(size_t(w) * h, 0) {}
  int32_t &at(int32_t x, int32_t y) { return values[size_t(y) * width + x]; }
  int32_t at(int32_t x, int32_t y) const { return values[size_t(y) * width + x]; }
};

// One band's subbands, numbered as the level table: 0 the lowest band; level n (1 the coarsest) has
// 4n-3 (low-band residual), 4n-2 (high horizontally), 4n-1 (high vertically) and 4n (high in both).
using Subbands = std::vector<Plane>;
// Every band's subbands.
using Coefficients = std::vector<Subbands>;

struct Size {
  int32_t width, height;
};
// The sizes of subbands 0 to 4 x levels of a width x height image.
std::vector<Size> subbandSizes(int32_t width, int32_t height, int levels);
// The size of the image at a level: halved rounding up per level above 0, doubled per level below.
Size sizeAtLevel(int32_t width, int32_t height, int level);
// Zero planes of every subband's size.
Subbands zeroSubbands(int32_t width, int32_t height, int levels);

// a / d (d a power of two) rounded to the nearest integer, exact halves to the even one.
int64_t roundHalfEven(int64_t a, int64_t d);

}  // namespace mg3test
