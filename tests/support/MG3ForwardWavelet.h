// The forward 5/3 lifting transform with which the test writer codes MG3 images: the exact inverse of
// the decoder's synthesis (rounding halves to even, whole-sample symmetric edges). Standard C++ only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "MG3Coefficients.h"

namespace mg3test {

// Splits x[0..n-1] (n >= 1, stride apart) into ceil(n/2) low and floor(n/2) high samples.
void analyse(const int32_t *x, size_t n, size_t stride, int32_t *low, int32_t *high);

// How the writer splits each level's low band between the coarser level and the residual subband.
enum class Residuals {
  kZero,  // every residual subband 0: each level's low band is the coarser level's output
  kSome,  // a non-zero residual (the low band's value mod 5), the rest passed on to the coarser level
};

// The subbands of an image at `levels` levels: rows analysed first, then columns, per level.
Subbands forwardWavelet(const Plane &image, int levels, Residuals residuals = Residuals::kZero);

}  // namespace mg3test
