#include "mg2/MG2Dequantizer.h"

#include <algorithm>

#include "mg2/MG2DitherTable.h"

namespace Quovane {

namespace MG2Dequantizer {

namespace {

constexpr float kOffset = 0.44f;
// Small magnitudes, the common case, come from a table of the same expressions.
constexpr int32_t kTabled = 45;

float value(int32_t q, float step, float half) {
  if (q > 0) return (float(q) - kOffset) * step + half;
  if (q < 0) return (float(q) + kOffset) * step - half;
  return 0.0f;
}

}  // namespace

void dequantize(float *out, size_t outStride, const int32_t *in, uint32_t width, uint32_t height, float step) {
  if (step == 0.0f) {
    for (uint32_t r = 0; r < height; ++r) std::fill(out + r * outStride, out + r * outStride + width, 0.0f);
    return;
  }
  const float half = step * 0.5f;
  float table[2 * kTabled + 1];
  for (int32_t q = -kTabled; q <= kTabled; ++q) table[q + kTabled] = value(q, step, half);
  for (uint32_t r = 0; r < height; ++r, in += width) {
    float *row = out + r * outStride;
    for (uint32_t c = 0; c < width; ++c) {
      const int32_t q = in[c];
      const uint32_t index = uint32_t(q) + uint32_t(kTabled);
      row[c] = index <= uint32_t(2 * kTabled) ? table[index] : value(q, step, half);
    }
  }
}

void addDither(float *values, uint32_t width, uint32_t height, size_t stride, uint32_t x, uint32_t y,
               uint8_t columnOffset, uint8_t rowOffset, float scale) {
  constexpr uint32_t mask = MG2DitherTableData::kSize - 1;
  for (uint32_t r = 0; r < height; ++r) {
    const float *dither = mg2DitherTable.values[(uint32_t(rowOffset) + y + r) & mask];
    float *row = values + r * stride;
    for (uint32_t c = 0; c < width; ++c) row[c] += scale * dither[(uint32_t(columnOffset) + x + c) & mask];
  }
}

}  // namespace MG2Dequantizer

}  // namespace Quovane
