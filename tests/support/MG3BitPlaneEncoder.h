// Test-only bit-plane encoder of MG3 subblocks, the mirror of the kit's subblock decoder: for one band of
// one subblock it codes the coefficients of a window plane by plane, MQ-coded (JPEG 2000 contexts) or
// raw, into the plane records a planeset stores. Written from the coding rules on their own, with contexts
// counted from neighbour states rather than looked up in flag-word tables.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace mg3test {

// A rectangle of a subblock, inclusive; empty when x1 < x0 or y1 < y0.
struct Window {
  int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
  bool empty() const { return x1 < x0 || y1 < y0; }
};

// How one band of one subblock is stored: its planes run from the first one its largest magnitude needs
// (or firstPlane, when that is earlier) to lastPlane (at least the first); rawPlanes has bit p set for each
// plane p stored raw.
struct PlaneChoice {
  int lastPlane = 31;
  uint32_t rawPlanes = 0;
  int firstPlane = -1;
  // Starts the run at plane 0: plane 0 holds bytes that no decoder may read, the coded planes start at 1.
  bool storePlaneZero = false;
};

struct StoredPlane {
  bool present = false;
  bool raw = false;
  std::vector<uint8_t> data;
};
using StoredBand = std::array<StoredPlane, 32>;

// Codes the window of a width x height band (coefficients row by row, |c| < 2^31) of subblock in
// `subband`. A window whose coefficients are all 0 stores no plane.
StoredBand encodeBand(const std::vector<int32_t> &coefficients, int width, int height, uint8_t subband,
                      const Window &window, const PlaneChoice &choice);

// The plane at which the coding of magnitude m > 0 starts: 31 - floor(log2 m).
int firstPlaneOf(uint32_t magnitude);

// What a decoder gives for coefficient c of a band whose planes end at lastPlane, c standing at running
// index y x width + x of its subblock: the stored magnitude bits, plus the midpoint offset when planes were
// left out.
int32_t decodedValue(int32_t c, int lastPlane, uint32_t index);

}  // namespace mg3test
