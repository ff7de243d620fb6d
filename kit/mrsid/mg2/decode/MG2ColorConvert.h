// The conversions of synthesised coefficient planes to output samples: grey, the YIQ-like
// components of 3-band images to RGB, and the four components of 4-band images to CMYK. Outputs are
// clamped to [0, max]; integer outputs truncate, and a NaN gives 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Quovane {

// Inputs: planes of width x height floats, rows inStride apart. Outputs: one plane per band, rows
// outStride samples apart. T is uint8_t, uint16_t or float (CMYK: the integer types only).
template <typename T>
void mg2ConvertGray(T *out, size_t outStride, const float *y, size_t inStride, uint32_t width, uint32_t height,
                    float max);
template <typename T>
void mg2ConvertYIQToRGB(T *const out[3], size_t outStride, const float *const in[3], size_t inStride, uint32_t width,
                        uint32_t height, float max);
template <typename T>
void mg2ConvertToCMYK(T *const out[4], size_t outStride, const float *const in[4], size_t inStride, uint32_t width,
                      uint32_t height, float max);

}  // namespace Quovane
