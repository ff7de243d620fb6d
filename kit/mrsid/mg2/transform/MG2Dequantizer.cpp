#include "mg2/transform/MG2Dequantizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "mg2/transform/MG2DitherTable.h"

namespace Quovane {

namespace MG2Dequantizer {

namespace {

constexpr float kOffset = 0.44f;
constexpr uint32_t kDitherMask = MG2DitherTableData::kSize - 1;

// (q - 0.44) x step + half for q > 0 and (q + 0.44) x step - half for q < 0 as one expression with
// the sign s of q: q - s x 0.44 and x + s x half round exactly as the two forms do. A zero q is
// masked to 0 (whatever the step), so that the loop has no branch and vectorises.
template <typename Q>
void dequantizeRow(float *__restrict out, const Q *__restrict in, uint32_t width, float step, float half) {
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

template <typename Q>
void dequantizeRect(float *out, size_t outStride, const Q *in, uint32_t width, uint32_t height, float step) {
  if (step == 0.0f) {
    for (uint32_t r = 0; r < height; ++r) std::fill(out + r * outStride, out + r * outStride + width, 0.0f);
    return;
  }
  const float half = step * 0.5f;
  for (uint32_t r = 0; r < height; ++r) dequantizeRow(out + r * outStride, in + size_t(r) * width, width, step, half);
}

// The dither table row of subband row y, and the table column of subband column x.
const float *ditherRow(uint8_t rowOffset, uint32_t y) {
  return mg2DitherTable.values[(uint32_t(rowOffset) + y) & kDitherMask];
}
uint32_t ditherColumn(uint8_t columnOffset, uint32_t x) { return (uint32_t(columnOffset) + x) & kDitherMask; }

// (int)quotient + offset in the 32-bit range; 0 for a quotient that is not a number.
int32_t truncatedPlus(float quotient, int32_t offset) {
  if (std::isnan(quotient)) return 0;
  const double q = std::trunc(double(quotient)) + offset;
  if (q >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (q <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return int32_t(q);
}

}  // namespace

void dequantize(float *out, size_t outStride, const int32_t *in, uint32_t width, uint32_t height, float step) {
  dequantizeRect(out, outStride, in, width, height, step);
}

void dequantize(float *out, size_t outStride, const int16_t *in, uint32_t width, uint32_t height, float step) {
  dequantizeRect(out, outStride, in, width, height, step);
}

void addDither(float *values, uint32_t width, uint32_t height, size_t stride, uint32_t x, uint32_t y,
               uint8_t columnOffset, uint8_t rowOffset, float scale) {
  for (uint32_t r = 0; r < height; ++r) {
    const float *dither = ditherRow(rowOffset, y + r);
    float *row = values + r * stride;
    for (uint32_t c = 0; c < width; ++c) row[c] += scale * dither[ditherColumn(columnOffset, x + c)];
  }
}

void quantize(int32_t *out, const float *in, size_t inStride, uint32_t width, uint32_t height, float step,
              const DitherPlace *dither) {
  const float half = step * 0.5f;
  for (uint32_t r = 0; r < height; ++r) {
    const float *row = in + r * inStride;
    int32_t *q = out + size_t(r) * width;
    for (uint32_t c = 0; c < width; ++c) {
      float v = row[c];
      if (dither)
        v += step * ditherRow(dither->rowOffset, dither->y + r)[ditherColumn(dither->columnOffset, dither->x + c)];
      if (step == 0.0f) {
        q[c] = 0;
      } else if (v <= -half) {
        q[c] = truncatedPlus((v + half) / step, -1);
      } else if (v < half) {
        q[c] = 0;
      } else {
        q[c] = truncatedPlus((v - half) / step, 1);
      }
    }
  }
}

}  // namespace MG2Dequantizer

}  // namespace Quovane
