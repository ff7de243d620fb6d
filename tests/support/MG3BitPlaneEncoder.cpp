/*
 * Codes a window of signed coefficients one bit plane at a time, from high bits to low, and
 * computes what remains of a value when low planes are left out. encodeBand finds the plane range
 * with firstPlaneOf, then takes contexts from a BandCoder whose states it updates as it scans.
 * Bits go to the MQ encoder or, for raw planes, to a BitWriter.
 */
#include "MG3BitPlaneEncoder.h"

#include <algorithm>
#include <cstdlib>

#include "MG3BandCoder.h"
#include "MQTestEncoder.h"

namespace mg3test {

namespace {

// Raw plane bits, most significant bit of each byte first, padded with 0 bits.
class BitWriter {
 public:
  void put(unsigned bit) {
    if (count_ % 8 == 0) bytes_.push_back(0);
    if (bit) bytes_.back() |= static_cast<uint8_t>(0x80 >> (count_ % 8));
    ++count_;
  }
  std::vector<uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
  size_t count_ = 0;
};

}  // namespace

// Magnitude 5 has its top bit at position 2, giving plane 29; magnitude 1 gives 31. Values must
// stay below 2^31, or the shift would reach 32.
int firstPlaneOf(uint32_t magnitude) {
  int log = 0;
  while (magnitude >> (log + 1)) ++log;
  return 31 - log;
}

StoredBand encodeBand(const std::vector<int32_t> &coefficients, int width, int height, uint8_t subband,
                      const Window &window, const PlaneChoice &choice) {
  StoredBand stored;
  if (window.empty()) return stored;
  uint32_t largest = 0;
  for (int y = window.y0; y <= window.y1; ++y)
    for (int x = window.x0; x <= window.x1; ++x)
      largest = std::max(largest, uint32_t(std::abs(int64_t(coefficients[size_t(y) * width + x]))));
  if (largest == 0) return stored;
  int first = firstPlaneOf(largest);
  // A requested plane can only start the run earlier, adding planes of 0 bits; starting later
  // would lose the top bits.
  if (choice.firstPlane >= 1) first = std::min(first, choice.firstPlane);
  if (choice.storePlaneZero) first = 1;
  const int last = std::max(first, choice.lastPlane);

  BandCoder coder(width, height, subband);
  MQTestEncoder mq;
  for (int p = first; p <= last; ++p) {
    const uint32_t bit = 1u << (31 - p);
    const bool raw = (choice.rawPlanes >> p) & 1u;
    BitWriter bits;
    const auto put = [&](unsigned cx, unsigned b) {
      if (raw)
        bits.put(b);
      else
        mq.encode(cx, b);
    };
    for (int y = window.y0; y <= window.y1; ++y)
      for (int x = window.x0; x <= window.x1; ++x) {
        const int32_t c = coefficients[size_t(y) * width + x];
        const unsigned b = (uint32_t(std::abs(int64_t(c))) & bit) ? 1 : 0;
        Coefficient &state = coder(x, y);
        if (state.significant) {
          put(coder.refinementContext(x, y), b);
          // Set after the context is chosen, so the first refinement gets context 14 or 15 and
          // later ones 16.
          state.refined = true;
          continue;
        }
        put(coder.zeroCodingContext(x, y), b);
        if (!b) continue;
        unsigned context, prediction;
        coder.signContext(x, y, context, prediction);
        put(context, (c < 0 ? 1u : 0u) ^ prediction);
        state.significant = true;
        state.negative = c < 0;
        state.seenDiagonally = !raw;
      }
    StoredPlane &plane = stored[p];
    plane.present = true;
    plane.raw = raw;
    plane.data = raw ? bits.take() : mq.finish();
  }
  if (choice.storePlaneZero) {
    // Raw 1 bits that no decoder may read: read, they would make coefficients significant in the sign bit.
    stored[0].present = true;
    stored[0].raw = true;
    stored[0].data = std::vector<uint8_t>(8, 0xFF);
  }
  return stored;
}

// With c -13 and lastPlane 29 the low 2 bits drop, leaving 12; the offset 2 then gives -14 at odd
// indices and -13 at even ones.
int32_t decodedValue(int32_t c, int lastPlane, uint32_t index) {
  if (lastPlane >= 31) return c;
  const uint32_t kept = uint32_t(std::abs(int64_t(c))) & ~((1u << (31 - lastPlane)) - 1);
  if (kept == 0) return 0;
  const uint32_t magnitude = kept + (1u << (30 - lastPlane)) - (index % 2 == 0 ? 1 : 0);
  return c < 0 ? -int32_t(magnitude) : int32_t(magnitude);
}

}  // namespace mg3test
