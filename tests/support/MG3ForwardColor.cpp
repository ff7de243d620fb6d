/*
 * Applies a three-band integer colour transform to coefficient triples, rounding each Q14 term.
 */
#include "MG3ForwardColor.h"

namespace mg3test {

namespace {

// x / 16384 rounded to the nearest integer, halves up: floor((x + 8192) / 16384).
int64_t roundQ14(int64_t x) {
  const int64_t n = x + 8192;
  // Division truncates, so a negative n needs its own branch to reach the floor: x -8193 gives n
  // -1 and the result -1.
  return n >= 0 ? n / 16384 : -((-n + 16383) / 16384);
}

}  // namespace

Triple forwardColor(const Triple &abc) {
  const int64_t a = abc[0], b = abc[1], c = abc[2];
  const int64_t u = a - b, v = c - b;
  // Each step adds a rounded function of values an inverse can recompute, so undoing the steps
  // backwards restores the input.
  const int64_t h = b + roundQ14(24279 * v - 11469 * u);
  const int64_t d = u + roundQ14(-22640 * v);
  const int64_t e = v + roundQ14(19309 * d);
  return {int32_t(d + h), int32_t(e), int32_t(roundQ14(19637 * e) - d)};
}

void forwardColor(Coefficients &coefficients) {
  for (size_t s = 0; s < coefficients[0].size(); ++s) {
    std::vector<int32_t> &b0 = coefficients[0][s].values, &b1 = coefficients[1][s].values,
                         &b2 = coefficients[2][s].values;
    for (size_t i = 0; i < b0.size(); ++i) {
      const Triple t = forwardColor({b0[i], b1[i], b2[i]});
      b0[i] = t[0];
      b1[i] = t[1];
      b2[i] = t[2];
    }
  }
}

}  // namespace mg3test
