/*
 * Splits an image into subbands and works out the steps that quantise them. Each level lifts the
 * rows and then the columns of the current low-pass plane, cuts off three high-pass quarters and
 * passes the remaining one to the next level. The lifting applies no scaling: subbandGain holds
 * that factor, and subbandStep divides by it.
 */
#include "MG2ForwardTransform.h"

namespace MG2Test {

namespace {

constexpr double kAlpha = double(1.5861344f);
constexpr double kBeta = double(0.052980117f);
constexpr double kGamma = double(0.8829111f);
constexpr double kDelta = double(0.44350684f);
constexpr double kLowGain = 1.1496044397354126;
constexpr double kHighGain = 0.8698644206960049;

// One lifting step over the samples of one parity: x[n] += c x (x[n - 1] + x[n + 1]), mirrored.
void step(double *x, uint32_t length, uint32_t stride, uint32_t parity, double c) {
  // Mirrors around the end samples without repeating them: with length 5, index -1 reads 1 and
  // index 5 reads 3. Parity is kept, so a step reads only samples it does not write and can work
  // in place.
  const auto at = [&](int64_t i) -> double {
    if (i < 0) i = -i;
    if (i >= int64_t(length)) i = 2 * (int64_t(length) - 1) - i;
    return x[size_t(i) * stride];
  };
  for (uint32_t n = parity; n < length; n += 2) x[size_t(n) * stride] += c * (at(int64_t(n) - 1) + at(int64_t(n) + 1));
}

// Splits each row (or column) into its low half followed by its high half.
MG2Plane liftAxis(const MG2Plane &in, bool rows) {
  MG2Plane out = in;
  const uint32_t lines = rows ? in.height : in.width, length = rows ? in.width : in.height;
  const uint32_t stride = rows ? 1 : in.width;
  std::vector<double> line(length);
  for (uint32_t l = 0; l < lines; ++l) {
    double *x = out.values.data() + (rows ? size_t(l) * in.width : l);
    forwardLift97(x, length, stride);
    // The reordering needs this copy, since it would otherwise overwrite samples not yet moved. Of
    // 5 samples, 0, 2, 4 go to places 0, 1, 2 and samples 1, 3 to places 3, 4.
    for (uint32_t n = 0; n < length; ++n) line[n] = x[size_t(n) * stride];
    const uint32_t low = (length + 1) / 2;
    for (uint32_t n = 0; n < length; ++n) {
      const uint32_t to = n % 2 == 0 ? n / 2 : low + n / 2;
      x[size_t(to) * stride] = line[n];
    }
  }
  return out;
}

MG2Plane crop(const MG2Plane &in, uint32_t left, uint32_t top, uint32_t width, uint32_t height) {
  MG2Plane out{width, height, std::vector<double>(size_t(width) * height)};
  for (uint32_t r = 0; r < height; ++r) {
    for (uint32_t c = 0; c < width; ++c)
      out.values[size_t(r) * width + c] = in.values[size_t(top + r) * in.width + left + c];
  }
  return out;
}

}  // namespace

void forwardLift97(double *x, uint32_t length, uint32_t stride) {
  // A single sample has no neighbour to mirror: index 1 would map to -1, outside the line.
  if (length < 2) return;
  // Each step reads the parity that the step before it changed, so the order is fixed.
  step(x, length, stride, 1, -kAlpha);
  step(x, length, stride, 0, -kBeta);
  step(x, length, stride, 1, kGamma);
  step(x, length, stride, 0, kDelta);
}

std::vector<MG2Plane> forwardTransform(const MG2Plane &image, uint32_t levels) {
  std::vector<MG2Plane> subbands(3 * levels + 1);
  MG2Plane low = image;
  for (uint32_t k = 1; k <= levels; ++k) {
    const MG2Plane both = liftAxis(liftAxis(low, true), false);
    // An odd size gives its extra sample to the low half: width 5 splits into 3 and 2.
    const uint32_t lw = (low.width + 1) / 2, hw = low.width / 2, lh = (low.height + 1) / 2, hh = low.height / 2;
    // The finest level is made first but stored last: with 2 levels, k = 1 fills subbands 4 to 6
    // and k = 2 fills 1 to 3.
    const uint32_t s = 3 * (levels - k);
    subbands[s + 1] = crop(both, lw, 0, hw, lh);
    subbands[s + 2] = crop(both, 0, lh, lw, hh);
    subbands[s + 3] = crop(both, lw, lh, hw, hh);
    low = crop(both, 0, 0, lw, lh);
  }
  subbands[0] = low;
  return subbands;
}

void rgbToYiq(const double rgb[3], double yiq[3]) {
  yiq[0] = 0.3 * rgb[0] + 0.6 * rgb[1] + 0.1 * rgb[2];
  yiq[1] = 0.6 * rgb[0] - 0.28 * rgb[1] - 0.32 * rgb[2];
  yiq[2] = 0.21 * rgb[0] - 0.53 * rgb[1] + 0.32 * rgb[2];
}

void cmykToComponents(const double cmyk[4], double max, double out[4]) {
  double rgb[3];
  // Half of K darkens each colour: with max 255, C 100 and K 50 this gives 255 - 75 = 180.
  for (int i = 0; i < 3; ++i) rgb[i] = max - (cmyk[i] + cmyk[3]) / 2;
  rgbToYiq(rgb, out);
  double common = cmyk[0] < cmyk[1] ? cmyk[0] : cmyk[1];
  if (cmyk[2] < common) common = cmyk[2];
  out[3] = common;
}

float subbandGain(uint32_t subband, uint32_t levels) {
  const uint32_t splits = subband == 0 ? levels : levels - (subband - 1) / 3;
  // Bit 0 marks high-pass across and bit 1 high-pass down. Only the last split of a band can be
  // high-pass, because every earlier one was made on the low-pass plane.
  const uint32_t side = subband == 0 ? 0 : (subband - 1) % 3 + 1;
  float gain = 1.0f;
  for (uint32_t k = 1; k <= splits; ++k) {
    const bool last = k == splits;
    const double x = last && (side & 1) ? kHighGain : kLowGain;
    const double y = last && (side & 2) ? kHighGain : kLowGain;
    gain = float(double(gain) * x * y);
  }
  return gain;
}

float subbandStep(float factor, uint32_t subband, uint32_t levels) {
  return factor * ((1.0f / 1.0f) / subbandGain(subband, levels));
}

int32_t quantise(double value, float step) {
  if (step == 0.0f) return 0;
  // Rounds to the nearest multiple, halves away from zero: with step 2, 0.9 gives 0, 1.0 gives 1,
  // 2.9 gives 1 and 3.0 gives 2.
  const double half = double(step) * 0.5;
  if (value <= -half) return int32_t((value + half) / step) - 1;
  if (value < half) return 0;
  return int32_t((value - half) / step) + 1;
}

}  // namespace MG2Test
