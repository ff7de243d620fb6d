/*
 * Works out subband and level sizes by repeated halving, the low half taking the odd sample, and
 * supplies a division that rounds ties to even.
 */
#include "MG3Coefficients.h"

namespace mg3test {

std::vector<Size> subbandSizes(int32_t width, int32_t height, int levels) {
  std::vector<Size> sizes(size_t(4 * levels + 1));
  int32_t w = width, h = height;
  for (int n = levels; n >= 1; --n) {
    const int32_t lw = (w + 1) / 2, lh = (h + 1) / 2;
    sizes[4 * n - 3] = {lw, lh};
    sizes[4 * n - 2] = {w - lw, lh};
    sizes[4 * n - 1] = {lw, h - lh};
    sizes[4 * n] = {w - lw, h - lh};
    w = lw;
    h = lh;
  }
  sizes[0] = {w, h};
  return sizes;
}

Size sizeAtLevel(int32_t width, int32_t height, int level) {
  Size s{width, height};
  for (int i = 0; i < level; ++i) s = {(s.width + 1) / 2, (s.height + 1) / 2};
  for (int i = 0; i > level; --i) s = {s.width * 2, s.height * 2};
  return s;
}

Subbands zeroSubbands(int32_t width, int32_t height, int levels) {
  Subbands bands;
  for (const Size &s : subbandSizes(width, height, levels)) bands.emplace_back(s.width, s.height);
  return bands;
}

int64_t roundHalfEven(int64_t a, int64_t d) {
  int64_t q = a / d, r = a % d;
  // Division truncates towards zero, so a negative remainder is first turned into a floor: -3 / 2
  // becomes q -2, r 1, a tie that stays at the even -2.
  if (r < 0) {
    q -= 1;
    r += d;
  }
  if (2 * r > d || (2 * r == d && (q & 1) != 0)) q += 1;
  return q;
}

}  // namespace mg3test
