// One-dimensional CDF 9/7 synthesis by lifting over a window of a signal, with whole-sample
// symmetric extension at both ends. Several signals side by side (the columns of a vertical pass,
// called lanes) are synthesised at once. Every path computes each lifting step by the same
// expression, so a window gives bit for bit the samples of a whole-signal synthesis.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quovane {

// The samples first..last of one half-band (low: interleaved 2k, high: 2k + 1); sample k of lane j at
// data[(k - first) x stride + j].
struct MG2HalfBand {
  const float *data;
  int32_t first;
  int32_t last;
  size_t stride;
};

// The lifted samples of the window first..last, still in their two halves: sample i of the
// interleaved signal is lanes floats at sample(i).
struct MG2LiftedSignal {
  const float *low;
  const float *high;
  int64_t from;
  uint32_t lanes;
  int32_t first;
  int32_t last;

  const float *sample(int64_t i) const {
    return (i & 1) ? high + size_t((i - 1) / 2 - from) * lanes : low + size_t(i / 2 - from) * lanes;
  }
};

// Lifts the window outFirst..outLast (as below) and leaves the result in scratch, valid until its next
// use.
MG2LiftedSignal mg2Lift97(int32_t outFirst, int32_t outLast, int64_t length, const MG2HalfBand &low,
                          const MG2HalfBand &high, uint32_t lanes, std::vector<float> &scratch);

// Writes the interleaved samples outFirst..outLast (inside 0..length - 1) of a
// signal of the given length; sample i of lane j goes to out[(i - outFirst) x outStride + j]. The
// half-bands must hold every sample that those outputs depend on (the child regions do). scratch is
// reused between calls.
void mg2Synthesize97(float *out, size_t outStride, int32_t outFirst, int32_t outLast, int64_t length,
                     const MG2HalfBand &low, const MG2HalfBand &high, uint32_t lanes, std::vector<float> &scratch);

}  // namespace Quovane
