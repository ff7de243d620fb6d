/*
 * Rebuilds one band level by level from subband 0. At each level the extra subband of the low
 * band's size is added first, then the columns and after them the rows go through the
 * one-dimensional synthesise. A reduced decode level ends with one more such addition. decodeLevel
 * must not exceed imageLevels.
 */
#include "MG3ReferenceSynthesis.h"

#include <vector>

namespace mg3test {

namespace {

// An empty plane, such as the high rows of a one-line image, gives null; synthesise then has highs
// = 0 and never reads it.
const int32_t *column(const Plane &p, int32_t x) { return p.values.empty() ? nullptr : &p.values[x]; }

Plane plus(const Plane &a, const Plane &b) {
  Plane sum = a;
  for (size_t i = 0; i < sum.values.size(); ++i) sum.values[i] += b.values[i];
  return sum;
}

// One level of width x height from its low band and its three high subbands: columns first, then
// rows.
Plane synthesiseLevel(const Plane &low, const Plane &highX, const Plane &highY, const Plane &highXY, int32_t width,
                      int32_t height) {
  const int32_t lw = low.width, hw = width - lw;
  Plane columnsLow(lw, height), columnsHigh(hw, height);
  for (int32_t x = 0; x < lw; ++x) synthesise(column(low, x), column(highY, x), height, &columnsLow.values[x], lw);
  for (int32_t x = 0; x < hw; ++x) synthesise(column(highX, x), column(highXY, x), height, &columnsHigh.values[x], hw);
  Plane out(width, height);
  std::vector<int32_t> l(lw), h(hw);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < lw; ++x) l[x] = columnsLow.at(x, y);
    for (int32_t x = 0; x < hw; ++x) h[x] = columnsHigh.at(x, y);
    synthesise(l.data(), h.data(), width, &out.values[size_t(y) * width], 1);
  }
  return out;
}

}  // namespace

// Even samples come first because the odd ones are built on them. low {10, 20} and high {4, 4}
// give even 10 - 8 / 4 = 8 and 20 - 8 / 4 = 18, then odd 4 + 26 / 2 = 17 and 4 + 36 / 2 = 22.
void synthesise(const int32_t *low, const int32_t *high, size_t n, int32_t *x, size_t stride) {
  const size_t highs = n / 2, lows = n - highs;
  std::vector<int64_t> even(lows);
  for (size_t k = 0; k < lows; ++k) {
    int64_t around = 0;
    if (highs > 0) {
      // At either end the nearest high sample stands in for the missing neighbour, so high[0]
      // counts twice for k = 0.
      const size_t before = k == 0 ? 0 : k - 1, after = k < highs ? k : highs - 1;
      around = int64_t(high[before * stride]) + high[after * stride];
    }
    even[k] = low[k * stride] - roundHalfEven(around, 4);
    x[2 * k * stride] = int32_t(even[k]);
  }
  for (size_t k = 0; k < highs; ++k) {
    const int64_t right = k + 1 < lows ? even[k + 1] : even[k];
    x[(2 * k + 1) * stride] = int32_t(high[k * stride] + roundHalfEven(even[k] + right, 2));
  }
}

Plane referenceSynthesis(const Subbands &subbands, int32_t width, int32_t height, int imageLevels, int decodeLevel) {
  const int levels = imageLevels - decodeLevel;
  if (levels == 0) return subbands[0];
  const auto exists = [&](int s) { return s <= 4 * imageLevels; };
  // The sizes of the synthesised levels, coarsest first.
  std::vector<Size> sizes(size_t(levels) + 1);
  sizes[levels] = sizeAtLevel(width, height, decodeLevel);
  for (int n = levels; n >= 1; --n) sizes[n - 1] = {(sizes[n].width + 1) / 2, (sizes[n].height + 1) / 2};
  Plane current = subbands[0];
  for (int n = 1; n <= levels; ++n) {
    const Size s = sizes[n];
    const int32_t lw = (s.width + 1) / 2, lh = (s.height + 1) / 2;
    const auto band = [&](int i, int32_t w, int32_t h) { return exists(i) ? subbands[i] : Plane(w, h); };
    const Plane low = exists(4 * n - 3) ? plus(current, subbands[4 * n - 3]) : current;
    current = synthesiseLevel(low, band(4 * n - 2, s.width - lw, lh), band(4 * n - 1, lw, s.height - lh),
                              band(4 * n, s.width - lw, s.height - lh), s.width, s.height);
  }
  // This is subband 4n - 3 of the next finer level, which exists because levels is below
  // imageLevels here.
  if (decodeLevel > 0) current = plus(current, subbands[4 * levels + 1]);
  return current;
}

}  // namespace mg3test
