// Test-only coding state of one band of one subblock: each coefficient's significance, sign and
// refinement, and the JPEG 2000 contexts (Tables D.1 to D.3) counted from its neighbours, as the test
// encoder and the plain reference decoder use them. Standard C++ only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mg3test {

// The state of one coefficient while its band is coded.
struct Coefficient {
  bool significant = false;
  bool negative = false;
  bool refined = false;
  // Diagonal neighbours see a coefficient only when it became significant in an MQ-coded plane.
  bool seenDiagonally = false;
};

// The coefficients of one width x height band and the context of each, from its neighbours' states.
class BandCoder {
 public:
  BandCoder(int width, int height, uint8_t subband)
      : width_(width), height_(height), subband_(subband), state_(size_t(width) * height) {}

  const Coefficient *at(int x, int y) const {
    return x < 0 || y < 0 || x >= width_ || y >= height_ ? nullptr : &state_[size_t(y) * width_ + x];
  }
  Coefficient &operator()(int x, int y) { return state_[size_t(y) * width_ + x]; }

  // Table D.1: contexts 0 to 8 from the significant horizontal, vertical and diagonal neighbours.
  unsigned zeroCodingContext(int x, int y) const {
    unsigned h = 0, v = 0, d = 0;
    for (int dx : {-1, 1}) h += sig(x + dx, y);
    for (int dy : {-1, 1}) v += sig(x, y + dy);
    for (int dy : {-1, 1})
      for (int dx : {-1, 1}) {
        const Coefficient *c = at(x + dx, y + dy);
        d += c && c->seenDiagonally;
      }
    const bool highHorizontally = subband_ % 4 == 2;
    const bool highBoth = subband_ > 0 && subband_ % 4 == 0;
    if (highBoth) {
      static const unsigned kByDiagonals[3][3] = {{0, 1, 2}, {3, 4, 5}, {6, 7, 7}};
      return d >= 3 ? 8 : kByDiagonals[d][std::min(h + v, 2u)];
    }
    if (highHorizontally) std::swap(h, v);
    if (h == 2) return 8;
    if (h == 1) return v ? 7 : d ? 6 : 5;
    if (v) return v == 2 ? 4 : 3;
    return std::min(d, 2u);
  }

  // Table D.3: the sign context and the prediction bit from the four direct neighbours.
  void signContext(int x, int y, unsigned &context, unsigned &prediction) const {
    const int h = std::clamp(sign(x - 1, y) + sign(x + 1, y), -1, 1);
    const int v = std::clamp(sign(x, y - 1) + sign(x, y + 1), -1, 1);
    static const unsigned kContext[3][3] = {{13, 12, 11}, {10, 9, 10}, {11, 12, 13}};  // [h + 1][v + 1]
    context = kContext[h + 1][v + 1];
    prediction = (h < 0 || (h == 0 && v < 0)) ? 1 : 0;
  }

  unsigned refinementContext(int x, int y) const {
    if (at(x, y)->refined) return 16;
    unsigned any = sig(x - 1, y) + sig(x + 1, y) + sig(x, y - 1) + sig(x, y + 1);
    for (int dy : {-1, 1})
      for (int dx : {-1, 1}) {
        const Coefficient *c = at(x + dx, y + dy);
        any += c && c->seenDiagonally;
      }
    return any ? 15 : 14;
  }

 private:
  unsigned sig(int x, int y) const {
    const Coefficient *c = at(x, y);
    return c && c->significant;
  }
  int sign(int x, int y) const {
    const Coefficient *c = at(x, y);
    return !c || !c->significant ? 0 : c->negative ? -1 : 1;
  }

  int width_, height_;
  uint8_t subband_;
  std::vector<Coefficient> state_;
};

}  // namespace mg3test
