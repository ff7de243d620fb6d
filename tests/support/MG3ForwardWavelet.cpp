/*
 * Splits an image into subbands by repeated 5/3 lifting. forwardWavelet runs from the finest
 * level, n = levels, down to 1, handing each low band on as the next input. analyseLevel applies
 * analyse to rows and then to columns; the order matters because each pass rounds.
 */
#include "MG3ForwardWavelet.h"

#include <vector>

namespace mg3test {

namespace {

int32_t at(const int32_t *x, size_t stride, size_t i) { return x[i * stride]; }

// One level: the low band (to be split further) and the three high subbands.
void analyseLevel(const Plane &in, Plane &low, Plane &highX, Plane &highY, Plane &highXY) {
  const int32_t lw = (in.width + 1) / 2, hw = in.width / 2, lh = (in.height + 1) / 2, hh = in.height / 2;
  Plane rowsLow(lw, in.height), rowsHigh(hw, in.height);
  // The row and column passes share these buffers, so each is sized for the sum of both lengths.
  std::vector<int32_t> l(size_t(lw) + lh + 1), h(size_t(hw) + hh + 1);
  for (int32_t y = 0; y < in.height; ++y) {
    analyse(&in.values[size_t(y) * in.width], in.width, 1, l.data(), h.data());
    for (int32_t x = 0; x < lw; ++x) rowsLow.at(x, y) = l[x];
    for (int32_t x = 0; x < hw; ++x) rowsHigh.at(x, y) = h[x];
  }
  low = Plane(lw, lh);
  highY = Plane(lw, hh);
  highX = Plane(hw, lh);
  highXY = Plane(hw, hh);
  for (int32_t x = 0; x < lw; ++x) {
    analyse(&rowsLow.values[x], in.height, lw, l.data(), h.data());
    for (int32_t y = 0; y < lh; ++y) low.at(x, y) = l[y];
    for (int32_t y = 0; y < hh; ++y) highY.at(x, y) = h[y];
  }
  for (int32_t x = 0; x < hw; ++x) {
    analyse(&rowsHigh.values[x], in.height, hw, l.data(), h.data());
    for (int32_t y = 0; y < lh; ++y) highX.at(x, y) = l[y];
    for (int32_t y = 0; y < hh; ++y) highXY.at(x, y) = h[y];
  }
}

}  // namespace

// High samples come first, since the low ones are built from them. Samples 1, 7, 4 give high 7 - 2
// = 5 (2.5 rounds to the even 2), then lows 1 + 2 = 3 and 4 + 2 = 6.
void analyse(const int32_t *x, size_t n, size_t stride, int32_t *low, int32_t *high) {
  const size_t highs = n / 2, lows = n - highs;
  for (size_t k = 0; k < highs; ++k) {
    const size_t right = 2 * k + 2 < n ? 2 * k + 2 : 2 * k;
    high[k] =
        int32_t(at(x, stride, 2 * k + 1) - roundHalfEven(int64_t(at(x, stride, 2 * k)) + at(x, stride, right), 2));
  }
  for (size_t k = 0; k < lows; ++k) {
    int64_t around = 0;
    // A single sample has no high neighbours and passes through unchanged.
    if (highs > 0) {
      const size_t before = k == 0 ? 0 : k - 1, after = k < highs ? k : highs - 1;
      around = int64_t(high[before]) + high[after];
    }
    low[k] = int32_t(at(x, stride, 2 * k) + roundHalfEven(around, 4));
  }
}

Subbands forwardWavelet(const Plane &image, int levels, Residuals residuals) {
  Subbands out(size_t(4 * levels + 1));
  Plane current = image;
  for (int n = levels; n >= 1; --n) {
    Plane low;
    analyseLevel(current, low, out[4 * n - 2], out[4 * n - 1], out[4 * n]);
    Plane residual(low.width, low.height);
    if (residuals == Residuals::kSome)
      for (size_t i = 0; i < low.values.size(); ++i) {
        // The remainder keeps the sign: -7 splits into residual -2 and low -5, which still add up
        // to -7.
        residual.values[i] = low.values[i] % 5;
        low.values[i] -= residual.values[i];
      }
    out[4 * n - 3] = residual;
    current = low;
  }
  out[0] = current;
  return out;
}

}  // namespace mg3test
