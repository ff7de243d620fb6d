// Subblock bit-plane decoding: the context tables against rows of the JPEG 2000 standard, subblocks worked
// by hand (and one built on the published T.88 sequence), round trips through the test encoder over a
// table of geometries and plane choices, and the coded window of a subblock.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "MG3BitPlaneEncoder.h"
#include "MG3ImageWriter.h"
#include "SubblockPlainDecoder.h"
#include "T88Vector.h"
#include "mg3/coding/MG3ContextTables.h"
#include "mg3/coding/SubblockDecode.h"
#include "mg3/coding/SubblockDesc.h"
#include "mg3/container/MG3ImageInfo.h"

using namespace Quovane;
using mg3test::PlaneChoice;
using mg3test::StoredBand;
using mg3test::Window;

namespace {

using Bytes = std::vector<uint8_t>;
using Values = std::vector<int32_t>;

// bands x 32 plane records pointing at planes kept alive by the holder.
struct Records {
  explicit Records(uint16_t bands) : count(size_t(bands) * 32), records(new MG3PlaneDesc[count]) {}
  void set(uint16_t band, unsigned plane, const Bytes &bytes, bool raw) {
    kept.push_back(std::make_unique<Bytes>(bytes));
    records[band * 32 + plane].set(kept.back()->data(), uint32_t(bytes.size()), false, raw);
  }
  void set(uint16_t band, const StoredBand &stored) {
    for (unsigned p = 0; p < 32; ++p)
      if (stored[p].present) set(band, p, stored[p].data, stored[p].raw);
  }
  size_t count;
  std::unique_ptr<MG3PlaneDesc[]> records;
  std::vector<std::unique_ptr<Bytes>> kept;
};

SubblockDesc descOf(uint16_t bands, uint8_t subband, int w, int h, Window win) {
  SubblockDesc d;
  d.bands = bands;
  d.subband = subband;
  d.width = uint16_t(w);
  d.height = uint16_t(h);
  d.x0 = win.x0;
  d.x1 = win.x1;
  d.y0 = win.y0;
  d.y1 = win.y1;
  return d;
}

Window whole(int w, int h) { return Window{0, w - 1, 0, h - 1}; }

// Decodes into buffers prefilled with a marker, rows `stride` apart; returns each band's w x h area.
std::vector<Values> decodeAll(const SubblockDesc &d, const Records &r, size_t stride, QVStatusCode *status = nullptr) {
  std::vector<Values> buffers(d.bands, Values(stride * d.height + 1, 0x5A5A5A5A));
  std::vector<int32_t *> outputs;
  for (Values &b : buffers) outputs.push_back(b.data());
  SubblockDecode decoder(d);
  const QVStatusCode s = decoder.decode(r.records.get(), outputs.data(), stride);
  if (status) *status = s;
  std::vector<Values> out;
  for (const Values &b : buffers) {
    Values area;
    for (int y = 0; y < d.height; ++y)
      area.insert(area.end(), b.begin() + y * stride, b.begin() + y * stride + d.width);
    out.push_back(area);
  }
  return out;
}

}  // namespace

// Each row is one case of ITU-T T.800 Table D.1 (zero coding; H horizontal, V vertical, D diagonal
// neighbours significant) or D.3 (sign), with the flag word spelt out bit by bit.
TEST(MG3ContextTables, ZeroCodingFollowsTableD1) {
  const auto LL = MG3ContextTables::kLowLow, HL = MG3ContextTables::kHighLow, HH = MG3ContextTables::kHighHigh;
  struct Row {
    MG3ContextTables::ZeroCodingKind kind;
    unsigned flags, context;
  } const rows[] = {
      // LL and LH bands.
      {LL, 0x00, 0},                // H0 V0 D0
      {LL, 0x01, 1},                // D1
      {LL, 0x03, 2},                // D2
      {LL, 0x0F, 2},                // D4
      {LL, 0x40, 3},                // V1
      {LL, 0x80 | 0x0F, 3},         // V1 with diagonals
      {LL, 0xC0, 4},                // V2
      {LL, 0x10, 5},                // H1 V0 D0
      {LL, 0x20 | 0x08, 6},         // H1 V0 D1
      {LL, 0x10 | 0x80, 7},         // H1 V1
      {LL, 0x20 | 0xC0 | 0x0F, 7},  // H1 V2 D4
      {LL, 0x30, 8},                // H2
      {LL, 0xFF, 8},                // everything
      // HL band: H and V exchanged.
      {HL, 0x10, 3},         // H1
      {HL, 0x30, 4},         // H2
      {HL, 0x40, 5},         // V1 H0 D0
      {HL, 0x80 | 0x02, 6},  // V1 H0 D1
      {HL, 0x40 | 0x20, 7},  // V1 H1
      {HL, 0xC0, 8},         // V2
      {HL, 0x03, 2},         // D2
      // HH band: diagonals first.
      {HH, 0x00, 0},         // D0, H+V 0
      {HH, 0x10, 1},         // D0, H+V 1
      {HH, 0x10 | 0x40, 2},  // D0, H+V 2
      {HH, 0xF0, 2},         // D0, H+V 4
      {HH, 0x04, 3},         // D1, H+V 0
      {HH, 0x04 | 0x20, 4},  // D1, H+V 1
      {HH, 0x04 | 0x30, 5},  // D1, H+V 2
      {HH, 0x05, 6},         // D2, H+V 0
      {HH, 0x05 | 0x80, 7},  // D2, H+V 1
      {HH, 0x07, 8},         // D3
      {HH, 0x0F | 0xF0, 8},  // D4
  };
  for (const Row &r : rows)
    EXPECT_EQ(MG3ContextTables::zeroCoding(r.kind)[r.flags], r.context) << r.kind << " " << std::hex << r.flags;

  // Subband 0 and the low-band residuals code like LL, 4n-1 (vertically high) like LH, 4n-2 like HL.
  const MG3ContextTables::ZeroCodingKind kinds[] = {LL, LL, HL, LL, HH, LL, HL, LL, HH};
  for (uint8_t s = 0; s < 9; ++s) EXPECT_EQ(MG3ContextTables::zeroCodingKindOf(s), kinds[s]) << int(s);
}

TEST(MG3ContextTables, SignFollowsTableD3) {
  // Right 0x10 (positive 0x100), left 0x20 (0x200), upper 0x40 (0x400), lower 0x80 (0x800).
  struct Row {
    unsigned flags, context, prediction;
  } const rows[] = {
      {0x000, 9, 0},           // nothing significant: H 0, V 0
      {0x110, 12, 0},          // right positive: H 1, V 0
      {0x010, 12, 1},          // right negative: H -1, V 0
      {0x130, 9, 0},           // right positive, left negative: H 0
      {0x330, 12, 0},          // both horizontal positive: H clamps to 1
      {0x150, 11, 0},          // right positive, upper negative: H 1, V -1
      {0x440, 10, 0},          // upper positive: H 0, V 1
      {0x080, 10, 1},          // lower negative: H 0, V -1
      {0x0A0, 13, 1},          // left negative, lower negative: H -1, V -1
      {0x660, 13, 0},          // left positive, upper positive: H 1, V 1
      {0x460, 11, 1},          // left negative, upper positive: H -1, V 1
      {0xCC0 | 0x130, 10, 0},  // H 0 (cancelling), both vertical positive: V 1
  };
  for (const Row &r : rows) {
    const unsigned entry = MG3ContextTables::sign()[(r.flags >> 4) & 0xFF];
    EXPECT_EQ(entry & 0x7F, r.context) << std::hex << r.flags;
    EXPECT_EQ(entry >> 7, r.prediction) << std::hex << r.flags;
  }
  EXPECT_EQ(MG3ContextTables::refinement(0x2000), 14u);
  EXPECT_EQ(MG3ContextTables::refinement(0x2000 | 0x01), 15u);
  EXPECT_EQ(MG3ContextTables::refinement(0x2000 | 0x1000), 16u);
  EXPECT_EQ(MG3ContextTables::refinement(0x3000 | 0xFF), 16u);
}

// A 2 x 2 subblock of raw planes 30 and 31 worked by hand: coefficients -3, 2 / 1, -2. Plane 30:
// (0,0) 1 then sign 1 (no neighbours: prediction 0); (1,0) 1, sign 1 = positive XOR 1 (left negative);
// (0,1) 0; (1,1) 1, sign 1 = negative XOR 0 (upper positive). Plane 31: (0,0) refines 1; (1,0) 0; (0,1) 1,
// sign 1 = positive XOR 1 (right and upper negative: context 13); (1,1) 0.
TEST(SubblockDecode, DecodesAHandWorkedRawSubblock) {
  Records r(1);
  r.set(0, 30, {0xF6}, true);  // 1111011
  r.set(0, 31, {0xB0}, true);  // 10110
  EXPECT_EQ(decodeAll(descOf(1, 0, 2, 2, whole(2, 2)), r, 2)[0], (Values{-3, 2, 1, -2}));
}

// A 16 x 16 subblock whose plane 29 (bit 4) is raw and makes every coefficient significant and positive
// (bits 1, 0), and whose planes 30 and 31 are each the T.88 segment: in plane 30 every coefficient is in
// its first refinement beside significant neighbours (context 15, fresh), in plane 31 refined before
// (context 16, fresh). So coefficient i in raster order is 4 + 3 x decision i. Two bands check that each
// band starts from fresh contexts.
TEST(SubblockDecode, DecodesTheT88SequenceAsRefinementPlanes) {
  Records r(2);
  for (uint16_t b = 0; b < 2; ++b) {
    r.set(b, 29, Bytes(64, 0xAA), true);
    r.set(b, 30, mg3test::kT88Coded, false);
    r.set(b, 31, mg3test::kT88Coded, false);
  }
  Values expected;
  for (size_t i = 0; i < 256; ++i) expected.push_back(int32_t(4 + 3 * mg3test::t88Decision(i)));
  const std::vector<Values> decoded = decodeAll(descOf(2, 0, 16, 16, whole(16, 16)), r, 16);
  EXPECT_EQ(decoded[0], expected);
  EXPECT_EQ(decoded[1], expected);
}

namespace {

struct RoundTrip {
  const char *name;
  int width, height;
  uint8_t subband;
  uint16_t bands;
  int magnitudeBits;  // coefficients in +-2^bits
  uint32_t rawPlanes;
  int lastPlane;
  Window window;  // empty: the whole subblock
  double zeroShare = 0.5;
};

const RoundTrip kRoundTrips[] = {
    {"one coefficient", 1, 1, 0, 1, 8, 0, 31, {}},
    {"one row", 7, 1, 2, 1, 8, 0, 31, {}},
    {"one column", 1, 7, 3, 1, 8, 0xFFFFFFFF, 31, {}},
    {"LL all MQ", 32, 32, 0, 1, 9, 0, 31, {}},
    {"HL all raw", 32, 32, 6, 1, 9, 0xFFFFFFFF, 31, {}},
    {"LH alternating", 32, 32, 7, 1, 9, 0x55555555, 31, {}},
    {"HH raw then MQ", 32, 32, 8, 1, 12, 0x0FFFFFFF & ~0x0F000000u, 31, {}},
    {"MQ then raw", 32, 32, 4, 1, 12, 0xF0000000, 31, {}},
    {"edge subblock", 5, 3, 5, 1, 6, 0, 31, {}},
    {"large magnitudes", 16, 16, 8, 1, 30, 0x00F0F0F0, 31, {}},
    {"truncated at 30", 16, 16, 0, 1, 10, 0, 30, {}},
    {"truncated at 20", 16, 16, 2, 1, 20, 0x00100000, 20, {}},
    {"last plane is first", 8, 8, 3, 1, 12, 0, 0, {}},
    {"three bands", 24, 20, 4, 3, 9, 0x00AA0000, 31, {}},
    {"crop window", 16, 16, 5, 1, 8, 0, 31, {3, 11, 2, 9}},
    {"dense 64 x 64", 64, 64, 0, 1, 8, 0, 31, {}, 0.1},
};

Values randomCoefficients(std::mt19937 &rng, int w, int h, int bits, double zeroShare, Window win) {
  std::uniform_int_distribution<int64_t> value(-(int64_t(1) << bits) + 1, (int64_t(1) << bits) - 1);
  std::bernoulli_distribution zero(zeroShare);
  Values v(size_t(w) * h);
  for (int y = win.y0; y <= win.y1; ++y)
    for (int x = win.x0; x <= win.x1; ++x) v[size_t(y) * w + x] = zero(rng) ? 0 : int32_t(value(rng));
  return v;
}

}  // namespace

TEST(SubblockDecode, RoundTripsThroughTheTestEncoder) {
  std::mt19937 rng(2024);
  for (const RoundTrip &c : kRoundTrips) {
    const Window win = c.window.empty() ? whole(c.width, c.height) : c.window;
    Records r(c.bands);
    std::vector<Values> expected;
    for (uint16_t b = 0; b < c.bands; ++b) {
      // Bands get different magnitudes, so they start at different planes.
      const Values v = randomCoefficients(rng, c.width, c.height, c.magnitudeBits - 2 * b, c.zeroShare, win);
      PlaneChoice choice;
      choice.rawPlanes = c.rawPlanes;
      choice.lastPlane = c.lastPlane;
      r.set(b, mg3test::encodeBand(v, c.width, c.height, c.subband, win, choice));
      int first = 32;
      for (int32_t x : v)
        if (x) first = std::min(first, mg3test::firstPlaneOf(uint32_t(std::abs(int64_t(x)))));
      Values e(v.size());
      for (size_t i = 0; i < v.size(); ++i)
        e[i] = mg3test::decodedValue(v[i], std::max(first, c.lastPlane), uint32_t(i));
      expected.push_back(e);
    }
    const std::vector<Values> decoded = decodeAll(descOf(c.bands, c.subband, c.width, c.height, win), r, c.width + 3);
    for (uint16_t b = 0; b < c.bands; ++b) EXPECT_EQ(decoded[b], expected[b]) << c.name << " band " << b;
  }
}

// A band whose stored run starts at plane 0 decodes as if plane 0 were absent (plane 0 holds no
// magnitude bit); in band 1 as much as in band 0.
TEST(SubblockDecode, IgnoresAStoredPlaneZero) {
  std::mt19937 rng(7);
  const Values v0 = randomCoefficients(rng, 8, 8, 10, 0.3, whole(8, 8));
  const Values v1 = randomCoefficients(rng, 8, 8, 12, 0.3, whole(8, 8));
  PlaneChoice plain, withZero;
  withZero.storePlaneZero = true;
  Records r(2), reference(2);
  r.set(0, mg3test::encodeBand(v0, 8, 8, 0, whole(8, 8), withZero));
  r.set(1, mg3test::encodeBand(v1, 8, 8, 0, whole(8, 8), withZero));
  ASSERT_TRUE(r.records[32].isPresent());
  const std::vector<Values> decoded = decodeAll(descOf(2, 0, 8, 8, whole(8, 8)), r, 8);
  EXPECT_EQ(decoded[0], v0);
  EXPECT_EQ(decoded[1], v1);
}

// Records 3, 4 and 6 present: planes 3 and 4 are decoded and the offset is that of last plane 4.
TEST(SubblockDecode, StopsAtTheFirstGapInThePlanes) {
  std::mt19937 rng(11);
  const Values v = randomCoefficients(rng, 6, 5, 28, 0.2, whole(6, 5));
  PlaneChoice choice;
  choice.firstPlane = 3;
  choice.lastPlane = 4;
  Records r(1);
  const StoredBand stored = mg3test::encodeBand(v, 6, 5, 0, whole(6, 5), choice);
  ASSERT_TRUE(stored[3].present && stored[4].present && !stored[5].present);
  r.set(0, stored);
  r.set(0, 6, {0x12, 0x34}, false);
  Values expected(v.size());
  for (size_t i = 0; i < v.size(); ++i) expected[i] = mg3test::decodedValue(v[i], 4, uint32_t(i));
  EXPECT_EQ(decodeAll(descOf(1, 0, 6, 5, whole(6, 5)), r, 6)[0], expected);
}

// Planes up to 20 leave 11 bits out: a magnitude gains 2^10 - 1 at even running indices, 2^10 at odd.
TEST(SubblockDecode, AddsTheMidpointOfTheMissingPlanes) {
  Records r(1);
  // Coefficients 2^11, 2^11 in a 2 x 1 subblock, raw plane 20: bits 1 0 (first), 1 0 (second).
  r.set(0, 20, {0xA0}, true);
  EXPECT_EQ(decodeAll(descOf(1, 0, 2, 1, whole(2, 1)), r, 2)[0], (Values{2048 + 1023, 2048 + 1024}));
}

TEST(SubblockDecode, WritesZerosWhereNothingIsCoded) {
  Records none(2);
  EXPECT_FALSE(SubblockDecode::hasPresentPlanes(none.records.get(), 2));
  for (const Values &band : decodeAll(descOf(2, 3, 5, 4, whole(5, 4)), none, 9)) EXPECT_EQ(band, Values(20, 0));

  Records some(1);
  some.set(0, 31, {0xFF, 0xFF}, true);
  EXPECT_EQ(decodeAll(descOf(1, 0, 5, 4, Window{}), some, 5)[0], Values(20, 0));
}

TEST(SubblockDecode, RefusesWhatItCannotDecode) {
  Records r(1);
  QVStatusCode status;
  SubblockDesc big = descOf(1, 0, SubblockDecode::kMaxSubblockSize + 1, 1, whole(1, 1));
  Values out(size_t(big.width));
  int32_t *outputs[] = {out.data()};
  EXPECT_EQ(SubblockDecode(big).decode(r.records.get(), outputs, big.width), QV_STATUS_MG3_UNSUPPORTED_FORMAT);
  decodeAll(descOf(1, 0, 4, 4, Window{0, 4, 0, 3}), r, 4, &status);
  EXPECT_EQ(status, QV_STATUS_MG3_BAD_REQUEST);
}

// Plane bytes of any content, too short or too long, decode without reading outside them.
TEST(SubblockDecode, SurvivesArbitraryPlaneBytes) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> byte(0, 255), length(0, 40);
  for (int round = 0; round < 50; ++round) {
    Records r(1);
    for (unsigned p = 1 + round % 5; p < 32; ++p) {
      Bytes bytes(size_t(length(rng)));
      for (uint8_t &b : bytes) b = uint8_t(byte(rng));
      r.set(0, p, bytes, (p + round) % 3 == 0);
    }
    QVStatusCode status;
    decodeAll(descOf(1, uint8_t(round % 9), 13, 11, whole(13, 11)), r, 13, &status);
    EXPECT_EQ(status, QV_STATUS_SUCCESS);
  }
}

// One decoder object decodes subblocks of different sizes in turn, reusing its buffers.
TEST(SubblockDecode, ServesSubblocksOfDifferentSizesInTurn) {
  std::mt19937 rng(3);
  SubblockDecode decoder;
  for (const int side : {16, 4, 32, 1, 9}) {
    const Values v = randomCoefficients(rng, side, side, 9, 0.3, whole(side, side));
    Records r(1);
    r.set(0, mg3test::encodeBand(v, side, side, 8, whole(side, side), PlaneChoice{}));
    Values out(v.size());
    int32_t *outputs[] = {out.data()};
    decoder.setDesc(descOf(1, 8, side, side, whole(side, side)));
    ASSERT_EQ(decoder.decode(r.records.get(), outputs, side), QV_STATUS_SUCCESS);
    EXPECT_EQ(out, v) << side;
  }
}

// The cursor: band 0 starts at plane 1; each further band at the smallest first present plane of all
// bands, never plane 0; with no present plane at all, past plane 31 with no magnitude bit.
TEST(Subblock, NextBandStartsAtTheLowestFirstPlane) {
  const struct {
    const char *name;
    std::vector<std::pair<unsigned, unsigned>> runs;   // per band its present planes first..last; 32: none
    std::vector<std::pair<unsigned, unsigned>> found;  // the runs the cursor reports
    unsigned laterPlane;
  } cases[] = {
      {"three bands", {{5, 7}, {3, 4}, {32, 0}}, {{5, 7}, {3, 4}, {32, 31}}, 3},
      {"a run from plane 0", {{6, 9}, {0, 4}}, {{6, 9}, {0, 4}}, 1},
      {"nothing stored", {{32, 0}, {32, 0}}, {{32, 31}, {32, 31}}, 32},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const uint16_t bands = uint16_t(c.runs.size());
    Records r(bands);
    for (uint16_t b = 0; b < bands; ++b)
      for (unsigned p = c.runs[b].first; p <= c.runs[b].second && p < 32; ++p) r.set(b, p, {0x00}, true);
    std::vector<Values> out(bands, Values(4));
    std::vector<int32_t *> outputs;
    for (Values &o : out) outputs.push_back(o.data());
    SubblockDecode d(descOf(bands, 0, 2, 2, whole(2, 2)));
    ASSERT_EQ(d.begin(r.records.get(), outputs.data(), 2), QV_STATUS_SUCCESS);
    EXPECT_EQ(0u, d.getBand());
    EXPECT_EQ(1u, d.getPlane());
    EXPECT_EQ(1u << 30, d.getBit());
    for (uint16_t b = 0; b < bands; ++b) {
      EXPECT_EQ(c.found[b].first, d.getFirstPlane(b)) << b;
      EXPECT_EQ(c.found[b].second, d.getLastPlane(b)) << b;
    }
    for (uint16_t b = 1; b < bands; ++b) {
      d.nextBand();
      EXPECT_EQ(b, d.getBand());
      EXPECT_EQ(c.laterPlane, d.getPlane());
      EXPECT_EQ(c.laterPlane < 32 ? 1u << (31 - c.laterPlane) : 0u, d.getBit());
    }
  }
}

// The hand-worked raw subblock above, plane by plane: planes up to 30 leave the coefficients in
// sign-magnitude form with bit 2 only, plane 31 adds bit 1, and finishing gives -3, 2 / 1, -2.
TEST(SubblockDecode, DecodesPlaneByPlaneUpToALimit) {
  Records r(1);
  r.set(0, 30, {0xF6}, true);
  r.set(0, 31, {0xB0}, true);
  Values out(4, 0x5A5A5A5A);
  int32_t *outputs[] = {out.data()};
  SubblockDecode d(descOf(1, 0, 2, 2, whole(2, 2)));
  ASSERT_EQ(d.begin(r.records.get(), outputs, 2), QV_STATUS_SUCCESS);
  QVMQDecoder mq;
  const uint8_t limit30[] = {30};
  d.decodePlanesUpTo(mq, limit30);
  EXPECT_EQ(31u, d.getPlane());
  const int32_t negative = INT32_MIN;
  EXPECT_EQ(out, (Values{negative | 2, 2, 0, negative | 2}));
  EXPECT_TRUE(d.decodePlane(mq, r.records[31]));
  EXPECT_EQ(out, (Values{negative | 3, 2, 1, negative | 2}));
  d.finish();
  EXPECT_EQ(out, (Values{-3, 2, 1, -2}));
}

// A band decoded in two calls with limits equals the band decoded at once; after the first call every
// coefficient holds the magnitude bits of the planes decoded so far, with its sign once it has any.
TEST(SubblockDecode, ContinuesFromWhereALimitStopped) {
  std::mt19937 rng(19);
  const int side = 12;
  const Values v = randomCoefficients(rng, side, side, 11, 0.3, whole(side, side));
  PlaneChoice choice;
  choice.rawPlanes = 0x0F0F0F0F;
  Records r(1);
  r.set(0, mg3test::encodeBand(v, side, side, 6, whole(side, side), choice));
  Values out(v.size());
  int32_t *outputs[] = {out.data()};
  SubblockDecode d(descOf(1, 6, side, side, whole(side, side)));
  ASSERT_EQ(d.begin(r.records.get(), outputs, side), QV_STATUS_SUCCESS);
  const unsigned first = d.getFirstPlane(0), stop = first + 3;
  QVMQDecoder mq;
  const uint8_t partial[] = {uint8_t(stop)}, all[] = {31};
  d.decodePlanesUpTo(mq, partial);
  EXPECT_EQ(stop + 1, d.getPlane());
  const uint32_t kept = ~((1u << (31 - stop)) - 1) & 0x7FFFFFFFu;
  for (size_t i = 0; i < v.size(); ++i) {
    const uint32_t magnitude = uint32_t(std::abs(v[i])) & kept;
    const uint32_t expected = magnitude | (magnitude && v[i] < 0 ? 0x80000000u : 0u);
    ASSERT_EQ(expected, uint32_t(out[i])) << i;
  }
  d.decodePlanesUpTo(mq, all);
  d.finish();
  EXPECT_EQ(out, v);
}

namespace {

// A band for the comparison with the plain form: coded by the test encoder (coefficients of `bits`
// magnitude bits, a share of them 0), or arbitrary bytes for planes 16 to 31 (a share of them 0xFF).
struct PlainCase {
  const char *name;
  bool encoded;
  uint8_t subband;
  int width, height;
  Window window;  // empty: the whole subblock
  uint32_t rawPlanes;
  int bits;
  double share;
};

const PlainCase kPlainCases[] = {
    {"coded low band", true, 0, 64, 64, {}, 0, 9, 0.05},
    {"coded high-low band, sparse", true, 2, 37, 29, {}, 0, 6, 0.7},
    {"coded high-high band in a window", true, 4, 33, 40, {3, 30, 2, 35}, 0, 12, 0.3},
    {"coded low-high band, raw planes between", true, 7, 24, 31, {}, 0x000FF000, 14, 0.4},
    {"arbitrary bytes, low-high band", false, 1, 32, 32, {}, 0, 0, 0.02},
    {"arbitrary bytes rich in FF, high-high band in a window", false, 8, 17, 64, {1, 15, 0, 63}, 0, 0, 0.5},
    {"arbitrary bytes, raw planes between", false, 6, 40, 24, {}, 0x00F0F000, 0, 0.1},
};

}  // namespace

// The kit's pass against the plain form, plane by plane: after every plane the band's sign-magnitude
// coefficients and every context's state agree, on coded bands and on arbitrary bytes (whose decisions
// reach every path), in each zero-coding variant, MQ-coded planes after raw ones, whole and windowed.
TEST(SubblockDecode, DecodesEveryPlaneAsThePlainForm) {
  std::mt19937 rng(77);
  for (const PlainCase &c : kPlainCases) {
    SCOPED_TRACE(c.name);
    const Window win = c.window.empty() ? whole(c.width, c.height) : c.window;
    Records r(1);
    if (c.encoded) {
      PlaneChoice choice;
      choice.rawPlanes = c.rawPlanes;
      r.set(0, mg3test::encodeBand(randomCoefficients(rng, c.width, c.height, c.bits, c.share, win), c.width, c.height,
                                   c.subband, win, choice));
    } else {
      std::uniform_int_distribution<int> byte(0, 255), length(0, c.width * c.height / 6);
      std::bernoulli_distribution ff(c.share);
      for (unsigned p = 16; p < 32; ++p) {
        Bytes bytes(size_t(length(rng)));
        for (uint8_t &b : bytes) b = ff(rng) ? 0xFF : uint8_t(byte(rng));
        r.set(0, p, bytes, (c.rawPlanes >> p) & 1u);
      }
    }
    Values out(size_t(c.width) * c.height);
    int32_t *outputs[] = {out.data()};
    SubblockDecode d(descOf(1, c.subband, c.width, c.height, win));
    ASSERT_EQ(d.begin(r.records.get(), outputs, size_t(c.width)), QV_STATUS_SUCCESS);
    mg3test::SubblockPlainDecoder plain(c.width, c.height, c.subband, win);
    QVMQDecoder mq;
    for (unsigned p = d.getFirstPlane(0); p <= d.getLastPlane(0); ++p) {
      SCOPED_TRACE(::testing::Message() << "plane " << p);
      const uint8_t limit[] = {uint8_t(p)};
      d.decodePlanesUpTo(mq, limit);
      const MG3PlaneDesc &record = r.records[p];
      plain.decodePlane(record.data, record.length, record.isRaw(), 1u << (31 - p));
      ASSERT_EQ(std::vector<uint32_t>(out.begin(), out.end()), plain.values());
      for (unsigned cx = 0; cx < QVMQDecoder::kContextCount; ++cx) {
        ASSERT_EQ(mq.state(cx), plain.mq().state(cx)) << "context " << cx;
        ASSERT_EQ(mq.mps(cx), plain.mq().mps(cx)) << "context " << cx;
      }
    }
  }
}

namespace {

MG3ImageInfo infoOf(uint32_t w, uint32_t h, uint8_t levels, uint16_t S) {
  return MG3ImageInfo(0, w, h, levels, 1, 32, S, 5, 0, 255, 1, 0, 1, 0, 1, 0);
}

}  // namespace

// Without a crop region every subblock is coded whole.
TEST(MakeSubblockDesc, CoversEverySubbandWithoutCrop) {
  for (uint32_t w : {3u, 4u, 17u, 64u, 99u})
    for (uint32_t h : {5u, 32u, 70u})
      for (uint8_t levels = 0; levels <= 3; ++levels) {
        const MG3ImageInfo info = infoOf(w, h, levels, 8);
        for (uint8_t s = 0; s < info.getSubbandCount(); ++s)
          for (uint32_t k = 0; k < uint32_t(info.entry(s).rows) * info.entry(s).columns; ++k) {
            SubblockDesc d;
            makeSubblockDesc(d, info, s, k);
            if (d.width == 0 || d.height == 0) continue;
            EXPECT_EQ(d.x0, 0);
            EXPECT_EQ(d.y0, 0);
            EXPECT_EQ(d.x1, d.width - 1) << w << "x" << h << " L" << int(levels) << " s" << int(s) << " k" << k;
            EXPECT_EQ(d.y1, d.height - 1) << w << "x" << h << " L" << int(levels) << " s" << int(s) << " k" << k;
          }
      }
}

// A 16 x 8 image with one level and S 8 cropped to columns 4 to 11 and rows 2 to 5 at level 0. Worked by
// hand: subband 1 (low, depth 1) codes columns 4 >> 1 = 2 to min(((11 - 1) >> 1) + 1, (16 - 1) >> 1) = 6,
// rows 1 to min(((5 - 1) >> 1) + 1, (8 - 1) >> 1) = 3; subband 4 (high both ways) codes columns 2 - 1 = 1
// to min(6, (16 - 1 - 1) >> 1) = 6 and rows 0 to min(3, (8 - 1 - 1) >> 1) = 3.
TEST(MakeSubblockDesc, CodesTheWindowOfACropRegion) {
  MG3ImageInfo info = infoOf(16, 8, 1, 8);
  info.setCropRegion(MG3Rect(4, 2, 11, 5));
  SubblockDesc d;
  makeSubblockDesc(d, info, 1, 0);
  EXPECT_EQ((std::vector<int>{d.x0, d.x1, d.y0, d.y1}), (std::vector<int>{2, 6, 1, 3}));
  makeSubblockDesc(d, info, 4, 0);
  EXPECT_EQ((std::vector<int>{d.x0, d.x1, d.y0, d.y1}), (std::vector<int>{1, 6, 0, 3}));

  // The test writer codes the same windows, over a table of crops.
  for (const MG3Rect crop : {MG3Rect(4, 2, 11, 5), MG3Rect(0, 0, 0, 0), MG3Rect(7, 1, 15, 7), MG3Rect(1, 3, 2, 4)}) {
    mg3test::ImageHeader h;
    h.width = 16;
    h.height = 8;
    h.levels = 1;
    h.subblockSize = 4;
    h.crop = mg3test::ImageHeader::Crop{crop.x0, crop.y0, crop.x1, crop.y1, 0};
    MG3ImageInfo cropped = infoOf(16, 8, 1, 4);
    cropped.setCropRegion(crop);
    for (uint8_t s = 0; s < 5; ++s)
      for (uint32_t k = 0; k < 4; ++k) {
        makeSubblockDesc(d, cropped, s, k);
        const Window w = mg3test::codedWindow(h, s, k);
        if (w.empty()) {
          EXPECT_TRUE(d.isWindowEmpty());
        } else {
          EXPECT_EQ((std::vector<int>{d.x0, d.x1, d.y0, d.y1}), (std::vector<int>{w.x0, w.x1, w.y0, w.y1}))
              << int(s) << " " << k;
        }
      }
  }
}

// Decoding above the crop level's resolution reaches subbands the crop region does not code.
TEST(MakeSubblockDesc, CodesNothingBelowTheCropLevel) {
  MG3ImageInfo info = infoOf(64, 64, 2, 8);
  info.setCropRegion(MG3Rect(0, 0, 15, 15));
  info.setCropLevel(2);
  SubblockDesc d;
  makeSubblockDesc(d, info, 5, 0);
  EXPECT_TRUE(d.isWindowEmpty());
  makeSubblockDesc(d, info, 1, 0);
  EXPECT_FALSE(d.isWindowEmpty());
}
