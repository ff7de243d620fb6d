// Turns decoded integer coefficients into wavelet coefficients: the quantisation step with its
// reconstruction offset, and the subtractive dither of band 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Quovane {

namespace MG2Dequantizer {

// A width x height rectangle of values (rows outStride apart) from packed integers: 0 stays 0; q > 0
// gives (q - 0.44) x step + step / 2, q < 0 gives (q + 0.44) x step - step / 2; a step of 0 gives 0
// everywhere.
void dequantize(float *out, size_t outStride, const int32_t *in, uint32_t width, uint32_t height, float step);

// Adds scale x the dither table entry to every value of a width x height rectangle (rows stride
// apart) whose first value stands at (x, y) of the subband, with the subband's dither offsets.
void addDither(float *values, uint32_t width, uint32_t height, size_t stride, uint32_t x, uint32_t y,
               uint8_t columnOffset, uint8_t rowOffset, float scale);

}  // namespace MG2Dequantizer

}  // namespace Quovane
