#include "MG3BitPlaneEncoder.h"

#include <algorithm>
#include <cstdlib>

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

// The state of one coefficient while its band is coded.
struct Coefficient {
  bool significant = false;
  bool negative = false;
  bool refined = false;
  // Diagonal neighbours see a coefficient only when it became significant in an MQ-coded plane.
  bool seenDiagonally = false;
};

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

}  // namespace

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

int32_t decodedValue(int32_t c, int lastPlane, uint32_t index) {
  if (lastPlane >= 31) return c;
  const uint32_t kept = uint32_t(std::abs(int64_t(c))) & ~((1u << (31 - lastPlane)) - 1);
  if (kept == 0) return 0;
  const uint32_t magnitude = kept + (1u << (30 - lastPlane)) - (index % 2 == 0 ? 1 : 0);
  return c < 0 ? -int32_t(magnitude) : int32_t(magnitude);
}

}  // namespace mg3test
