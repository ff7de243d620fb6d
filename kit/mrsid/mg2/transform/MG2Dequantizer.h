// Turns decoded integer coefficients into wavelet coefficients: the quantisation step with its
// reconstruction offset, and the subtractive dither of band 0; and the quantiser they invert.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Quovane {

namespace MG2Dequantizer {

// Where a rectangle's first value stands in its subband, with the subband's dither offsets.
struct DitherPlace {
  uint32_t x;
  uint32_t y;
  uint8_t columnOffset;
  uint8_t rowOffset;
};

// A width x height rectangle of values (rows outStride apart) from packed integers: 0 stays 0; q > 0
// gives (q - 0.44) x step + step / 2, q < 0 gives (q + 0.44) x step - step / 2; a step of 0 gives 0
// everywhere. The 16-bit form takes what a whole code block decodes to.
void dequantize(float *out, size_t outStride, const int32_t *in, uint32_t width, uint32_t height, float step);
void dequantize(float *out, size_t outStride, const int16_t *in, uint32_t width, uint32_t height, float step);

// Adds scale x the dither table entry to every value of a width x height rectangle (rows stride
// apart) whose first value stands at (x, y) of the subband, with the subband's dither offsets.
void addDither(float *values, uint32_t width, uint32_t height, size_t stride, uint32_t x, uint32_t y,
               uint8_t columnOffset, uint8_t rowOffset, float scale);

// The quantiser that dequantize inverts, into packed integers: with half = step / 2, a value v gives
// (int)((v + half) / step) - 1 when v <= -half, 0 when v < half, else (int)((v - half) / step) + 1,
// held to the 32-bit range (0 for a value that is not a number); a step of 0 gives 0 everywhere. With
// dither, step x the dither table entry of each value's place is added to it first.
void quantize(int32_t *out, const float *in, size_t inStride, uint32_t width, uint32_t height, float step,
              const DitherPlace *dither);

}  // namespace MG2Dequantizer

}  // namespace Quovane
