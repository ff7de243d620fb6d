/*
 * Works out the context tables of the bit-plane coder at compile time. buildTables runs
 * zeroCodingContext over the 256 neighbour patterns for three subband kinds and signEntry over the
 * 256 sign patterns, and the two accessors return pointers into the result.
 */
#include "mg3/coding/MG3ContextTables.h"

#include <array>

namespace Quovane {

namespace {

constexpr unsigned bit(unsigned flags, unsigned mask) { return (flags & mask) ? 1 : 0; }

// Table D.1 from the counts of significant neighbours: h horizontal, v vertical, d diagonal.
constexpr uint8_t zeroCodingContext(unsigned kind, unsigned flags) {
  unsigned h = bit(flags, MG3_FLAG_SIG_LEFT) + bit(flags, MG3_FLAG_SIG_RIGHT);
  unsigned v = bit(flags, MG3_FLAG_SIG_UPPER) + bit(flags, MG3_FLAG_SIG_LOWER);
  const unsigned d = bit(flags, MG3_FLAG_SIG_LOWER_RIGHT) + bit(flags, MG3_FLAG_SIG_LOWER_LEFT) +
                     bit(flags, MG3_FLAG_SIG_UPPER_RIGHT) + bit(flags, MG3_FLAG_SIG_UPPER_LEFT);
  if (kind == MG3ContextTables::kHighHigh) {
    const unsigned hv = h + v;
    if (d >= 3) return 8;
    if (d == 2) return hv >= 1 ? 7 : 6;
    if (d == 1) return hv >= 2 ? 5 : hv == 1 ? 4 : 3;
    return hv >= 2 ? 2 : hv == 1 ? 1 : 0;
  }
  // Bands high only horizontally swap the roles of h and v. Flags 0x30, with left and right
  // significant, give h = 2 and context 8 for kLowLow, but after the swap v = 2 and context 4.
  if (kind == MG3ContextTables::kHighLow) {
    const unsigned t = h;
    h = v;
    v = t;
  }
  if (h == 2) return 8;
  if (h == 1) return v >= 1 ? 7 : d >= 1 ? 6 : 5;
  if (v == 2) return 4;
  if (v == 1) return 3;
  return d >= 2 ? 2 : d == 1 ? 1 : 0;
}

// +1 for a significant positive neighbour, -1 for a significant negative one, 0 otherwise.
constexpr int contribution(unsigned flags, unsigned sig, unsigned pos) {
  return (flags & sig) ? ((flags & pos) ? 1 : -1) : 0;
}

constexpr int clampUnit(int x) { return x > 1 ? 1 : x < -1 ? -1 : x; }

// Table D.3 from the clamped horizontal and vertical sums; index is flags >> 4.
constexpr uint8_t signEntry(unsigned index) {
  const unsigned flags = index << 4;
  const int h = clampUnit(contribution(flags, MG3_FLAG_SIG_RIGHT, MG3_FLAG_POS_RIGHT) +
                          contribution(flags, MG3_FLAG_SIG_LEFT, MG3_FLAG_POS_LEFT));
  const int v = clampUnit(contribution(flags, MG3_FLAG_SIG_UPPER, MG3_FLAG_POS_UPPER) +
                          contribution(flags, MG3_FLAG_SIG_LOWER, MG3_FLAG_POS_LOWER));
  // Negating both sums keeps the context and flips the prediction.
  const bool flip = h < 0 || (h == 0 && v < 0);
  const int hh = flip ? -h : h, vv = flip ? -v : v;
  // After the flip hh is 0 or 1, so contexts run from 9 to 13. A lone negative left neighbour
  // gives h = -1, flips to hh = 1 and vv = 0, and yields 12 | 0x80 = 0x8C.
  const unsigned context = hh == 1 ? 12 + vv : 9 + (vv != 0 ? 1 : 0);
  return static_cast<uint8_t>(context | (flip ? 0x80 : 0));
}

struct Tables {
  uint8_t zeroCoding[3][256];
  uint8_t sign[256];
};

constexpr Tables buildTables() {
  Tables t{};
  for (unsigned kind = 0; kind < 3; ++kind)
    for (unsigned f = 0; f < 256; ++f) t.zeroCoding[kind][f] = zeroCodingContext(kind, f);
  for (unsigned i = 0; i < 256; ++i) t.sign[i] = signEntry(i);
  return t;
}

constexpr Tables kTables = buildTables();

}  // namespace

// kind indexes the table directly, so it must be one of the three enumerators; the returned 256
// entries have static lifetime.
const uint8_t *MG3ContextTables::zeroCoding(ZeroCodingKind kind) { return kTables.zeroCoding[kind]; }

const uint8_t *MG3ContextTables::sign() { return kTables.sign; }

}  // namespace Quovane
