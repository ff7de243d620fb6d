// Test-only: what an MG2 encoder does before entropy coding. The forward CDF 9/7 lifting (the exact
// reverse of the decoder's synthesis steps, with the same whole-sample symmetric extension), the
// subbands of an image after L levels, the colour transforms that the decoder's conversions invert,
// and the quantiser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace MG2Test {

struct MG2Plane {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<double> values;
};

// In place, on a signal of at least 2 samples: even samples become low-pass, odd high-pass.
void forwardLift97(double *x, uint32_t length, uint32_t stride);

// The 3L + 1 subbands in file order: 0 the low-pass band of level L, 3(L - k) + 1, + 2, + 3 the
// high-across, high-down and high-both bands of level k.
std::vector<MG2Plane> forwardTransform(const MG2Plane &image, uint32_t levels);

// R, G, B to the three coded components.
void rgbToYiq(const double rgb[3], double yiq[3]);
// C, M, Y, K (0 to max) to the four coded components.
void cmykToComponents(const double cmyk[4], double max, double out[4]);

// The gain that the decoder gives subband s of an L-level image at full resolution.
float subbandGain(uint32_t subband, uint32_t levels);
// The decoder's step at full resolution for quantisation factor q of subband s.
float subbandStep(float factor, uint32_t subband, uint32_t levels);
// The integer a value is coded as for a step.
int32_t quantise(double value, float step);

}  // namespace MG2Test
