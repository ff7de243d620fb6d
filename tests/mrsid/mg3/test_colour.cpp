#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "MG3ForwardColor.h"
#include "mg3/transform/MG3ColorTransform.h"

using namespace Quovane;

namespace {

using Triple = std::array<int32_t, 3>;

Triple transformed(int32_t code, Triple t) {
  int32_t *bands[3] = {&t[0], &t[1], &t[2]};
  applyColorTransform(code, bands, 1, 1);
  return t;
}

// Source triples and their forward transforms, worked with exact integer arithmetic outside this
// code. The last rows lie at and beyond the magnitudes where 32-bit products would overflow.
struct KnownAnswer {
  Triple source, coded;
} const kKnown[] = {
    {{100, 50, 25}, {63, 75, 5}},
    {{255, 0, 0}, {76, 301, 106}},
    {{0, 255, 0}, {153, -141, -266}},
    {{0, 0, 255}, {26, -160, 160}},
    {{255, 255, 255}, {255, 0, 0}},
    {{-7, 3, 12}, {1, -17, 2}},
    {{1, 0, 0}, {0, 1, 0}},
    {{0, 0, 0}, {0, 0, 0}},
    {{19911, 0, -19911}, {3981, 35981, -4300}},
    {{0, 19912, 0}, {11947, -10952, -20729}},
    {{1 << 20, -(1 << 20), (1 << 20) - 1}, {-209664, 1153425, 2183201}},
    {{-(1 << 30), 1 << 30, 12345}, {322110675, -1855995792, -1560733196}},
};

// Coded triples at and beyond the inverse transform's 32-bit limit (18876), and what the inverse
// gives for them.
struct KnownAnswer const kKnownInverse[] = {
    {{18876, 18876, 18876}, {34039, 10311, 24770}},
    {{0, 18877, -18877}, {3005, 3005, -27029}},
    {{5, -18876, 18877}, {-2999, -3000, 27034}},
};

}  // namespace

TEST(ColorTransform, ForwardAndInverseKnownAnswers) {
  for (int32_t forward : {MG3ColorTransform::kForwardRGB, MG3ColorTransform::kForwardCMYK}) {
    for (const KnownAnswer &k : kKnown) EXPECT_EQ(transformed(forward, k.source), k.coded) << k.source[0];
  }
  for (int32_t inverse : {MG3ColorTransform::kInverseRGB, MG3ColorTransform::kInverseCMYK}) {
    for (const KnownAnswer &k : kKnown) EXPECT_EQ(transformed(inverse, k.coded), k.source) << k.source[0];
    for (const KnownAnswer &k : kKnownInverse) EXPECT_EQ(transformed(inverse, k.source), k.coded);
  }
}

TEST(ColorTransform, RandomTriplesRoundTrip) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int32_t> value(-(1 << 20), 1 << 20);
  const size_t count = 100000;
  std::vector<int32_t> source(3 * count);
  for (int32_t &v : source) v = value(rng);
  std::vector<int32_t> data = source;
  int32_t *bands[3] = {&data[0], &data[1], &data[2]};
  applyColorTransform(MG3ColorTransform::kForwardRGB, bands, 3, count);
  EXPECT_NE(data, source);
  applyColorTransform(MG3ColorTransform::kInverseRGB, bands, 3, count);
  EXPECT_EQ(data, source);
}

// Pixel-interleaved CMYK: the stride steps over the fourth band, which stays as it was.
TEST(ColorTransform, StrideLeavesOtherBandsAlone) {
  std::vector<int32_t> cmyk = {100, 50, 25, 9, 255, 0, 0, -4};
  int32_t *bands[3] = {&cmyk[0], &cmyk[1], &cmyk[2]};
  applyColorTransform(MG3ColorTransform::kForwardCMYK, bands, 4, 2);
  EXPECT_EQ(cmyk, (std::vector<int32_t>{63, 75, 5, 9, 76, 301, 106, -4}));
}

TEST(ColorTransform, CodesWithoutRoutineChangeNothing) {
  for (int32_t code : {1, 0, 2, 254, -1}) EXPECT_EQ(transformed(code, {100, 50, 25}), (Triple{100, 50, 25}));
}

TEST(ColorTransform, StoredCodeMapsToItsInverse) {
  const struct {
    int32_t stored, applied;
  } rows[] = {{1, 1}, {4, 10}, {7, 13}, {10, 4}, {13, 7}, {0, 254}, {2, 254}, {254, 254}, {255, 254}, {-1, 254}};
  for (const auto &r : rows) EXPECT_EQ(MG3ColorTransform::appliedCode(r.stored), r.applied) << r.stored;
}

// Images of one or two bands are never transformed, whatever they were stored with; images of three
// or more with a code that has no transform are refused.
TEST(ColorTransform, CreateDecidesFromCodeAndBands) {
  const struct {
    int32_t stored;
    uint16_t bands;
    QVStatusCode status;
    bool active;
    int32_t code;
  } rows[] = {
      {10, 3, QV_STATUS_SUCCESS, true, 4},
      {13, 4, QV_STATUS_SUCCESS, true, 7},
      {4, 3, QV_STATUS_SUCCESS, true, 10},
      {1, 3, QV_STATUS_SUCCESS, false, 1},
      {10, 1, QV_STATUS_SUCCESS, false, 4},
      {10, 2, QV_STATUS_SUCCESS, false, 4},
      {0, 1, QV_STATUS_SUCCESS, false, 254},
      {0, 3, QV_STATUS_MG3_UNSUPPORTED_FORMAT, false, 0},
      {99, 5, QV_STATUS_MG3_UNSUPPORTED_FORMAT, false, 0},
  };
  for (const auto &r : rows) {
    MG3ColorTransform *t = nullptr;
    EXPECT_EQ(MG3ColorTransform::create(r.stored, r.bands, t), r.status) << r.stored << " " << r.bands;
    if (r.status != QV_STATUS_SUCCESS) {
      EXPECT_EQ(t, nullptr);
      continue;
    }
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->isActive(), r.active);
    EXPECT_EQ(t->getCode(), r.code);
    delete t;
  }
}

TEST(ColorTransform, InactiveTransformLeavesBandsAlone) {
  MG3ColorTransform *t = nullptr;
  ASSERT_EQ(MG3ColorTransform::create(10, 2, t), QV_STATUS_SUCCESS);
  Triple v = {100, 50, 25};
  int32_t *bands[3] = {&v[0], &v[1], &v[2]};
  t->apply(bands, 1, 1);
  EXPECT_EQ(v, (Triple{100, 50, 25}));
  delete t;
}

// The test writer's forward transform, written on its own from the lifting definition, meets the same
// known answers and the kit's inverse undoes it.
TEST(ColorTransform, TestWriterForwardMeetsKnownAnswers) {
  for (const KnownAnswer &k : kKnown) {
    EXPECT_EQ(mg3test::forwardColor(k.source), k.coded) << k.source[0];
    EXPECT_EQ(transformed(MG3ColorTransform::kInverseRGB, mg3test::forwardColor(k.source)), k.source);
  }
  std::mt19937 rng(9);
  std::uniform_int_distribution<int32_t> value(-(1 << 20), 1 << 20);
  for (int i = 0; i < 20000; ++i) {
    const Triple t = {value(rng), value(rng), value(rng)};
    ASSERT_EQ(mg3test::forwardColor(t), transformed(MG3ColorTransform::kForwardRGB, t));
  }
}
