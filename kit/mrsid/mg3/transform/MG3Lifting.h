// The kernels of the reversible 5/3 wavelet synthesis: the two lifting steps over whole rows, the
// horizontal synthesis of one row over a column window, and row addition. Values wrap in 32 bits, so
// hostile coefficients give some deterministic result and never undefined behaviour.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Quovane {
namespace MG3Lifting {

inline int32_t wrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t wrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
// a / 2 and a / 4 rounded to the nearest integer, halves to the even one.
inline int32_t roundHalf(int32_t a) { return (a >> 1) + (a & (a >> 1) & 1); }
inline int32_t roundQuarter(int32_t a) { return (a >> 2) + (((a | (a >> 2)) & (a >> 1)) & 1); }

// out[i] = low[i] - R4(highBefore[i] + highAfter[i]): the even samples.
void evenStep(const int32_t *low, const int32_t *highBefore, const int32_t *highAfter, int32_t *out, size_t n);
// out[i] = high[i] + R2(evenBefore[i] + evenAfter[i]): the odd samples.
void oddStep(const int32_t *high, const int32_t *evenBefore, const int32_t *evenAfter, int32_t *out, size_t n);
void addTo(int32_t *dst, const int32_t *src, size_t n);

// Where one output window of a level lies among the level's low and high samples: output columns
// first..first+count-1 need the low samples lowFirst.. (lowCount of them) and the high samples
// highFirst.. (highCount). The flags say where whole-sample symmetric extension supplies a neighbour.
struct RowWindow {
  int32_t first = 0, count = 0;
  int32_t lowFirst = 0, lowCount = 0;
  int32_t highFirst = 0, highCount = 0;
  bool mirrorFirstHigh = false;  // the first even sample's missing left high is high[0]
  bool mirrorLastHigh = false;   // the last even sample of an odd-sized level reuses its high
  bool mirrorLastEven = false;   // the last odd sample of an even-sized level reuses its even

  // The window of output columns a..b (0 <= a <= b < size) of a level of that size.
  static RowWindow of(int32_t a, int32_t b, int32_t size);
};

// Synthesises output columns of one row from its low samples (w.lowCount) and high samples
// (w.highCount); scratch holds 2 x (w.lowCount + 1) values.
void synthesizeRow(const RowWindow &w, const int32_t *low, const int32_t *high, int32_t *scratch, int32_t *out);

}  // namespace MG3Lifting
}  // namespace Quovane
