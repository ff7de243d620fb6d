#include "mg2/MG2Dequantizer.h"

#include <algorithm>
#include <cstring>

#include "mg2/MG2DitherTable.h"

namespace Quovane {

namespace MG2Dequantizer {

namespace {

constexpr float kOffset = 0.44f;

// (q - 0.44) x step + half for q > 0 and (q + 0.44) x step - half for q < 0 as one expression with
// the sign s of q: q - s x 0.44 and x + s x half round exactly as the two forms do. A zero q is
// masked to 0 (whatever the step), so that the loop has no branch and vectorises.
void dequantizeRow(float *__restrict out, const int32_t *__restrict in, uint32_t width, float step, float half) {
  for (uint32_t c = 0; c < width; ++c) {
    const int32_t q = in[c];
    const float sign = float((q > 0) - (q < 0));
    const float v = (float(q) - sign * kOffset) * step + sign * half;
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    bits &= q != 0 ? 0xFFFFFFFFu : 0u;
    std::memcpy(&out[c], &bits, sizeof bits);
  }
}

}  // namespace

void dequantize(float *out, size_t outStride, const int32_t *in, uint32_t width, uint32_t height, float step) {
  if (step == 0.0f) {
    for (uint32_t r = 0; r < height; ++r) std::fill(out + r * outStride, out + r * outStride + width, 0.0f);
    return;
  }
  const float half = step * 0.5f;
  for (uint32_t r = 0; r < height; ++r) dequantizeRow(out + r * outStride, in + size_t(r) * width, width, step, half);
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
