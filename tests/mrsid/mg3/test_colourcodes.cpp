// The colour transform's codes for pairs of colour spaces, the multi-row form, the reset record, and
// the 32-bit rounding forms against exact arithmetic on both sides of the split threshold.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "mg3/transform/MG3ColorTransform.h"

using namespace Quovane;

TEST(ColorTransformCodes, CodeForAPairAndWhatEachCodeConverts) {
  // The order of a pair matters: 10 to 8 gives code 10, but 8 to 10 gives 0. Equal spaces give 1
  // in the rows for 10 and for 1, while 255 to 255 gives 254.
  const struct {
    int32_t from, to, code;
  } pairs[] = {
      {0, 10, 254}, {10, 17, 254}, {255, 255, 254}, {10, 10, 1}, {1, 1, 1},  {10, 8, 10},
      {11, 9, 13},  {8, 10, 0},    {9, 11, 0},      {1, 10, 0},  {10, 9, 0},
  };
  for (const auto &p : pairs) EXPECT_EQ(colorTransformCodeFor(p.from, p.to), p.code) << p.from << " to " << p.to;

  // This check accepts pairs that the lookup above does not map to the same code: 4 converts 8 to
  // 10, where the lookup answers 0, and 1 accepts 10 to 8 as well as 10 to 10. Codes 254 and 0
  // refuse even an equal pair.
  const struct {
    int32_t code, from, to;
    bool converts;
  } converts[] = {
      {1, 10, 10, true}, {1, 10, 8, true},   {1, 1, 1, true},      {1, 1, 10, false},  {4, 8, 10, true},
      {4, 10, 8, false}, {7, 9, 11, true},   {7, 8, 10, false},    {10, 10, 8, true},  {10, 8, 10, false},
      {13, 11, 9, true}, {13, 10, 8, false}, {254, 10, 10, false}, {0, 10, 10, false},
  };
  for (const auto &c : converts)
    EXPECT_EQ(colorTransformConverts(c.code, c.from, c.to), c.converts) << c.code << ": " << c.from << " to " << c.to;

  // Both 2.0 and 0.25 are exact in binary, so plain equality is enough here.
  for (const auto &k :
       {std::make_pair(13, 2.0), std::make_pair(10, 0.25), std::make_pair(1, 0.25), std::make_pair(254, 0.25)})
    EXPECT_EQ(colorTransformConstant(k.first), k.second) << k.first;

  MG3ColorTransform *transform = nullptr;
  ASSERT_EQ(MG3ColorTransform::create(10, 3, transform), QV_STATUS_SUCCESS);
  ASSERT_TRUE(transform->isActive());
  transform->reset();
  EXPECT_EQ(transform->getCode(), 254);
  EXPECT_FALSE(transform->isActive());
  delete transform;
}

// Two rows of three triples, 5 coefficients apart: the rows form transforms the triples of each row
// and leaves the gaps between them alone.
TEST(ColorTransformCodes, RowsFormSkipsToEachRow) {
  // All 30 values differ (the bands run from -30 to 33, 70 to 133 and 170 to 233), so a
  // coefficient taken from the wrong place or band shows up.
  std::vector<int32_t> planes[3];
  for (int b = 0; b < 3; ++b)
    for (int i = 0; i < 10; ++i) planes[b].push_back(b * 100 + i * 7 - 30);
  const std::vector<int32_t> before[3] = {planes[0], planes[1], planes[2]};
  int32_t *bands[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
  ASSERT_EQ(applyColorTransformRows(MG3ColorTransform::kForwardRGB, bands, 3, 1, 3, 2, 5), QV_STATUS_SUCCESS);
  for (int i = 0; i < 10; ++i) {
    std::vector<int32_t> triple = {before[0][i], before[1][i], before[2][i]};
    int32_t *one[3] = {&triple[0], &triple[1], &triple[2]};
    // Indices 0 to 2 and 5 to 7 are the two rows; 3, 4, 8 and 9 are gaps and must keep their old
    // values. The single-triple form is the reference.
    if (i % 5 < 3) applyColorTransform(MG3ColorTransform::kForwardRGB, one, 1, 1);
    for (int b = 0; b < 3; ++b) EXPECT_EQ(planes[b][i], triple[b]) << "band " << b << " at " << i;
  }
  ASSERT_EQ(applyColorTransformRows(MG3ColorTransform::kInverseRGB, bands, 3, 1, 3, 2, 5), QV_STATUS_SUCCESS);
  for (int b = 0; b < 3; ++b) EXPECT_EQ(planes[b], before[b]);
  // Without a routine nothing is touched, with or without three bands; a routine needs three.
  EXPECT_EQ(applyColorTransformRows(MG3ColorTransform::kIdentity, bands, 1, 1, 3, 2, 5), QV_STATUS_SUCCESS);
  EXPECT_EQ(applyColorTransformRows(MG3ColorTransform::kInverseRGB, bands, 2, 1, 3, 2, 5), QV_STATUS_MG3_BAD_REQUEST);
  for (int b = 0; b < 3; ++b) EXPECT_EQ(planes[b], before[b]);
}

TEST(ColorTransformCodes, RoundingIn32BitsEqualsExactRounding) {
  // Floor of (x + 8192) / 16384, in 64 bits.
  const auto exact = [](int64_t x) { return int32_t((x + 8192) >> 14); };
  const int32_t constants[] = {22640, 19309, 24279, -11469, 19637, -22640};
  const int32_t values[] = {0,        1,        -1,        8191,       -8192,         18876,      -18876,
                            18877,    -18877,   19911,     -19912,     16384 * 5 + 3, -16384 * 5, 1234567,
                            -7654321, 88000000, -88000000, 1400000000, -1400000000};
  for (int32_t k : constants)
    for (int32_t t : values) {
      // The rounded result has to fit int32_t to be comparable. The largest here, 24279 x
      // 1400000000 / 16384, is about 2.07e9, still below INT_MAX.
      if (std::llabs(int64_t(k) * t / 16384) > INT_MAX) continue;
      EXPECT_EQ(colorTransformRound(k, t), exact(int64_t(k) * t)) << k << " x " << t;
      for (int32_t t2 : {0, 5, -18876, 18877, -300001}) {
        const int64_t sum = int64_t(k) * t + int64_t(-11469) * t2;
        if (std::llabs(sum / 16384) > INT_MAX) continue;
        // The two products must be rounded once, as a sum. For 22640 x 1 - 11469 x 5 = -34705 that
        // gives -2, whereas rounding each product first would give 1 - 4 = -3.
        EXPECT_EQ(colorTransformRound(k, t, -11469, t2), exact(sum)) << k << " x " << t << " + " << t2;
      }
    }
}
