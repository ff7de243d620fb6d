/*
 * Rebuilds samples from low and high halves: even samples first, from the lows and their
 * neighbouring highs, then odd samples from the highs and the finished evens. RowWindow::of works
 * out which inputs a column range needs and where a missing neighbour must be mirrored;
 * synthesizeRow lays out low, high and scratch by that window.
 */
#include "mg3/transform/MG3Lifting.h"

#include <algorithm>
#include <cstring>

namespace Quovane {
namespace MG3Lifting {

void evenStep(const int32_t *low, const int32_t *highBefore, const int32_t *highAfter, int32_t *out, size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = wrapSub(low[i], roundQuarter(wrapAdd(highBefore[i], highAfter[i])));
}

void oddStep(const int32_t *high, const int32_t *evenBefore, const int32_t *evenAfter, int32_t *out, size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = wrapAdd(high[i], roundHalf(wrapAdd(evenBefore[i], evenAfter[i])));
}

void addTo(int32_t *dst, const int32_t *src, size_t n) {
  for (size_t i = 0; i < n; ++i) dst[i] = wrapAdd(dst[i], src[i]);
}

RowWindow RowWindow::of(int32_t a, int32_t b, int32_t size) {
  const int32_t lows = (size + 1) >> 1, highs = size >> 1;
  // Even column 2k needs low k and highs k-1, k; odd column 2k+1 needs high k and evens k, k+1.
  const int32_t reach = (b + 1) >> 1;
  // Size 8, columns 3..7: reach is 4 but the last low is 3, so lows 1..3 and highs 0..3 are
  // needed, and mirrorLastEven is set because column 7 has no even column 8.
  RowWindow w;
  w.first = a;
  w.count = b - a + 1;
  w.lowFirst = a >> 1;
  w.lowCount = std::min(lows - 1, reach) - w.lowFirst + 1;
  if (highs > 0) {
    w.highFirst = std::max(0, w.lowFirst - 1);
    w.highCount = std::min(highs - 1, w.lowFirst + w.lowCount - 1) - w.highFirst + 1;
    w.mirrorFirstHigh = w.lowFirst == 0;
    w.mirrorLastHigh = w.lowFirst + w.lowCount - 1 == highs;
  }
  w.mirrorLastEven = reach == lows;
  return w;
}

void synthesizeRow(const RowWindow &w, const int32_t *low, const int32_t *high, int32_t *scratch, int32_t *out) {
  const int32_t nl = w.lowCount;
  // Scratch is two runs of lowCount + 1: the highs around the evens, then the evens with a spare
  // place at even[nl] for the mirrored one.
  int32_t *even = scratch + nl + 1;
  if (w.highCount == 0) {
    std::memcpy(even, low, sizeof(int32_t) * nl);
  } else {
    // The highs on both sides of every even sample: high k-1 and k for k = lowFirst - 1 .. last low.
    int32_t *around = scratch;
    int32_t at = 0;
    if (w.mirrorFirstHigh) around[at++] = high[0];
    std::memcpy(around + at, high, sizeof(int32_t) * w.highCount);
    at += w.highCount;
    if (w.mirrorLastHigh) around[at] = high[w.highCount - 1];
    evenStep(low, around, around + 1, even, nl);
  }
  if (w.mirrorLastEven) even[nl] = even[nl - 1];
  const int32_t a = w.first, b = w.first + w.count - 1;
  // Starts at the first even column from a on: for a = 3, k is 2 and lands in out[1], while the
  // odd loop fills out[0].
  for (int32_t k = (a + 1) >> 1; k <= b >> 1; ++k) out[2 * k - a] = even[k - w.lowFirst];
  for (int32_t k = a >> 1; 2 * k + 1 <= b; ++k) {
    const int32_t e = k - w.lowFirst;
    out[2 * k + 1 - a] = wrapAdd(high[k - w.highFirst], roundHalf(wrapAdd(even[e], even[e + 1])));
  }
}

}  // namespace MG3Lifting
}  // namespace Quovane
