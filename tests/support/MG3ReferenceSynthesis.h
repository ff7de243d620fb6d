// The oracle for the decoder's wavelet pipeline: the whole-image inverse 5/3 transform of one band's
// subbands at any decode level, written straight from the transform's definition, with no windows,
// strips or caches. Standard C++ only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "MG3Coefficients.h"

namespace mg3test {

// Joins ceil(n/2) low and floor(n/2) high samples into x[0..n-1] (n >= 1); inputs and output all step
// by stride.
void synthesise(const int32_t *low, const int32_t *high, size_t n, int32_t *x, size_t stride);

// The band at decodeLevel of an image of width x height at imageLevels levels. At a reduced level
// the result is the low band the next finer level would use; at the image's level count it is
// subband 0 as it stands; a negative level synthesises extra levels whose subbands are all 0.
Plane referenceSynthesis(const Subbands &subbands, int32_t width, int32_t height, int imageLevels, int decodeLevel);

}  // namespace mg3test
