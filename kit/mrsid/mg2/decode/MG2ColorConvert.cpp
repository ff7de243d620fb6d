/*
 * Turns planes of floats into clamped output samples, one row at a time. The three exported
 * templates step through the rows by their strides and leave the arithmetic to a row function
 * each. RGB and CMYK share one matrix: the CMYK rows first form the same red, green and blue, then
 * take their complements and move part of what the inks have in common into black. Values are
 * clamped before they are converted to integers, and no state is kept between calls.
 */
#include "mg2/decode/MG2ColorConvert.h"

#include <algorithm>
#include <type_traits>

namespace Quovane {

namespace {

// Weights of the second and third planes in each colour; the first plane enters with weight 1. For
// y = 50, i = 100, q = 0 and max = 255, red is 144.52 and is stored as 145, green is 21.06 and is
// stored as 21, and blue is -59.95 and is clamped to 0.
constexpr float kRedI = 0.94521606f, kRedQ = 0.63271606f;
constexpr float kGreenI = -0.28935185f, kGreenQ = -0.6018519f;
constexpr float kBlueI = -1.099537f, kBlueQ = 1.712963f;

// Two selects, so that the loops vectorise; a NaN fails the first test and gives 0.
float clampTo(float v, float max) {
  const float low = v > 0.0f ? v : 0.0f;
  return low < max ? low : max;
}

// Integer outputs truncate through int32, which the vectoriser converts several lanes at a time.
template <typename T>
T sample(float v) {
  if constexpr (std::is_same<T, float>::value) {
    return v;
  } else {
    // The callers clamp first, because converting a float outside the range of int32 is undefined.
    // With the half they have added, truncation rounds to nearest: 144.6 becomes 145.1 and then
    // 145.
    return T(int32_t(v));
  }
}

// One row each; the parameters do not alias, which lets the compiler vectorise.
template <typename T>
void grayRow(T *__restrict out, const float *__restrict y, uint32_t width, float max) {
  for (uint32_t c = 0; c < width; ++c) out[c] = sample<T>(clampTo(y[c] + 0.5f, max));
}

template <typename T>
void rgbRow(T *__restrict red, T *__restrict green, T *__restrict blue, const float *__restrict y,
            const float *__restrict i, const float *__restrict q, uint32_t width, float max) {
  for (uint32_t c = 0; c < width; ++c) {
    red[c] = sample<T>(clampTo(i[c] * kRedI + y[c] + q[c] * kRedQ + 0.5f, max));
    green[c] = sample<T>(clampTo(i[c] * kGreenI + y[c] + q[c] * kGreenQ + 0.5f, max));
    blue[c] = sample<T>(clampTo(i[c] * kBlueI + y[c] + q[c] * kBlueQ + 0.5f, max));
  }
}

template <typename T>
void cmykRow(T *__restrict cyanOut, T *__restrict magentaOut, T *__restrict yellowOut, T *__restrict blackOut,
             const float *__restrict y, const float *__restrict i, const float *__restrict q,
             const float *__restrict fourth, uint32_t width, float max) {
  // The inks are held at twice their scale, up to 2 * max, until black is taken out. Clamping them
  // to max here would lose amounts that the subtraction of k still brings back into range.
  const float twice = 2.0f * max;
  for (uint32_t c = 0; c < width; ++c) {
    const float cyan = clampTo(2.0f * (max - (i[c] * kRedI + y[c] + q[c] * kRedQ)), twice);
    const float magenta = clampTo(2.0f * (max - (i[c] * kGreenI + y[c] + q[c] * kGreenQ)), twice);
    const float yellow = clampTo(2.0f * (max - (i[c] * kBlueI + y[c] + q[c] * kBlueQ)), twice);
    const float common = std::min(cyan, std::min(magenta, yellow));
    // The part of the common amount that the fourth component does not keep becomes black.
    const float k = common - clampTo(fourth[c], common);
    // With max = 255, inks of 200, 240 and 300 and a fourth component of 50, common is 200 and k
    // is 150. The outputs are 50, 90, 150 and 150. As k is at most the smallest ink, none of the
    // differences is negative.
    cyanOut[c] = sample<T>(clampTo(cyan + 0.5f - k, max));
    magentaOut[c] = sample<T>(clampTo(magenta + 0.5f - k, max));
    yellowOut[c] = sample<T>(clampTo(yellow + 0.5f - k, max));
    blackOut[c] = sample<T>(clampTo(k + 0.5f, max));
  }
}

}  // namespace

template <typename T>
void mg2ConvertGray(T *out, size_t outStride, const float *y, size_t inStride, uint32_t width, uint32_t height,
                    float max) {
  for (uint32_t r = 0; r < height; ++r) grayRow(out + r * outStride, y + r * inStride, width, max);
}

template <typename T>
void mg2ConvertYIQToRGB(T *const out[3], size_t outStride, const float *const in[3], size_t inStride, uint32_t width,
                        uint32_t height, float max) {
  for (uint32_t r = 0; r < height; ++r) {
    // Strides count samples, not bytes, and the offsets are computed in size_t, so that large
    // planes do not wrap at 32 bits on 64-bit platforms.
    const size_t o = r * outStride, n = r * inStride;
    rgbRow(out[0] + o, out[1] + o, out[2] + o, in[0] + n, in[1] + n, in[2] + n, width, max);
  }
}

template <typename T>
void mg2ConvertToCMYK(T *const out[4], size_t outStride, const float *const in[4], size_t inStride, uint32_t width,
                      uint32_t height, float max) {
  for (uint32_t r = 0; r < height; ++r) {
    const size_t o = r * outStride, n = r * inStride;
    cmykRow(out[0] + o, out[1] + o, out[2] + o, out[3] + o, in[0] + n, in[1] + n, in[2] + n, in[3] + n, width, max);
  }
}

// The templates are defined in this source file, so other sources can link only to the types
// instantiated here; a new sample type needs its own lines.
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
