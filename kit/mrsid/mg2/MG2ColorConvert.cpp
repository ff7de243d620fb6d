/*
 * Turns planes of float samples into output samples of one, three or four components, working row
 * by row with strides counted in samples, not bytes. Every result passes through clampTo after 0.5
 * is added, so the cast to an integer type rounds to nearest and stays within 0 to max. The colour
 * forms share one matrix; the CMYK form complements its result and then moves part of the common
 * ink into black.
 */
#include "mg2/MG2ColorConvert.h"

#include <algorithm>

namespace Quovane {

namespace {

// Weights of the second and third plane; the first has weight 1 in each component, so i = q = 0
// gives equal red, green and blue.
constexpr float kRedI = 0.94521606f, kRedQ = 0.63271606f;
constexpr float kGreenI = -0.28935185f, kGreenQ = -0.6018519f;
constexpr float kBlueI = -1.099537f, kBlueQ = 1.712963f;

// A NaN fails both comparisons and would be undefined in an integer cast, so the last line turns
// it into 0.
float clampTo(float v, float max) {
  if (v < 0.0f) return 0.0f;
  if (v >= max) return max;
  return v == v ? v : 0.0f;
}

}  // namespace

template <typename T>
void mg2ConvertGray(T *out, size_t outStride, const float *y, size_t inStride, uint32_t width, uint32_t height,
                    float max) {
  for (uint32_t r = 0; r < height; ++r, out += outStride, y += inStride) {
    for (uint32_t c = 0; c < width; ++c) out[c] = T(clampTo(y[c] + 0.5f, max));
  }
}

template <typename T>
void mg2ConvertYIQToRGB(T *const out[3], size_t outStride, const float *const in[3], size_t inStride, uint32_t width,
                        uint32_t height, float max) {
  for (uint32_t r = 0; r < height; ++r) {
    const float *y = in[0] + r * inStride, *i = in[1] + r * inStride, *q = in[2] + r * inStride;
    T *red = out[0] + r * outStride, *green = out[1] + r * outStride, *blue = out[2] + r * outStride;
    for (uint32_t c = 0; c < width; ++c) {
      red[c] = T(clampTo(i[c] * kRedI + y[c] + q[c] * kRedQ + 0.5f, max));
      green[c] = T(clampTo(i[c] * kGreenI + y[c] + q[c] * kGreenQ + 0.5f, max));
      blue[c] = T(clampTo(i[c] * kBlueI + y[c] + q[c] * kBlueQ + 0.5f, max));
    }
  }
}

template <typename T>
void mg2ConvertToCMYK(T *const out[4], size_t outStride, const float *const in[4], size_t inStride, uint32_t width,
                      uint32_t height, float max) {
  // Inks may reach twice max until black is taken out: with max 255 and a red of 100, cyan is 2 x
  // 155 = 310.
  const float twice = 2.0f * max;
  for (uint32_t r = 0; r < height; ++r) {
    const float *y = in[0] + r * inStride, *i = in[1] + r * inStride, *q = in[2] + r * inStride;
    const float *black = in[3] + r * inStride;
    T *const rows[4] = {out[0] + r * outStride, out[1] + r * outStride, out[2] + r * outStride, out[3] + r * outStride};
    for (uint32_t c = 0; c < width; ++c) {
      const float cyan = clampTo(2.0f * (max - (i[c] * kRedI + y[c] + q[c] * kRedQ)), twice);
      const float magenta = clampTo(2.0f * (max - (i[c] * kGreenI + y[c] + q[c] * kGreenQ)), twice);
      const float yellow = clampTo(2.0f * (max - (i[c] * kBlueI + y[c] + q[c] * kBlueQ)), twice);
      // With inks 310, 200 and 150, common is 150; a fourth component of 40 gives k = 110 and the
      // output 200, 90, 40, 110.
      const float common = std::min(cyan, std::min(magenta, yellow));
      // The part of the common amount that the fourth component does not keep becomes black.
      const float k = common - clampTo(black[c], common);
      // k never exceeds common, so no ink drops below 0 here, but one may still lie above max.
      rows[0][c] = T(clampTo(cyan + 0.5f - k, max));
      rows[1][c] = T(clampTo(magenta + 0.5f - k, max));
      rows[2][c] = T(clampTo(yellow + 0.5f - k, max));
      rows[3][c] = T(clampTo(k + 0.5f, max));
    }
  }
}

// The bodies stand in this source file, so a sample type used elsewhere needs its instantiation
// here.
template void mg2ConvertGray<uint8_t>(uint8_t *, size_t, const float *, size_t, uint32_t, uint32_t, float);
template void mg2ConvertGray<uint16_t>(uint16_t *, size_t, const float *, size_t, uint32_t, uint32_t, float);
template void mg2ConvertGray<float>(float *, size_t, const float *, size_t, uint32_t, uint32_t, float);
template void mg2ConvertYIQToRGB<uint8_t>(uint8_t *const[3], size_t, const float *const[3], size_t, uint32_t, uint32_t,
                                          float);
template void mg2ConvertYIQToRGB<uint16_t>(uint16_t *const[3], size_t, const float *const[3], size_t, uint32_t,
                                           uint32_t, float);
template void mg2ConvertYIQToRGB<float>(float *const[3], size_t, const float *const[3], size_t, uint32_t, uint32_t,
                                        float);
template void mg2ConvertToCMYK<uint8_t>(uint8_t *const[4], size_t, const float *const[4], size_t, uint32_t, uint32_t,
                                        float);
template void mg2ConvertToCMYK<uint16_t>(uint16_t *const[4], size_t, const float *const[4], size_t, uint32_t, uint32_t,
                                         float);

}  // namespace Quovane
