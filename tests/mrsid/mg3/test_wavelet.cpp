// The lifting kernels and the test side's forward transform and reference synthesis, anchored on
// values worked by hand from the transform's definition.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "MG3ForwardWavelet.h"
#include "MG3ReferenceSynthesis.h"
#include "mg3/transform/MG3Lifting.h"

using namespace Quovane;
using namespace mg3test;

namespace {

std::vector<int32_t> productionRow(const std::vector<int32_t> &low, const std::vector<int32_t> &high, int32_t n) {
  const MG3Lifting::RowWindow w = MG3Lifting::RowWindow::of(0, n - 1, n);
  std::vector<int32_t> scratch(2 * (low.size() + 1)), out(n);
  MG3Lifting::synthesizeRow(w, low.data(), high.data(), scratch.data(), out.data());
  return out;
}

std::vector<int32_t> referenceRow(const std::vector<int32_t> &low, const std::vector<int32_t> &high, int32_t n) {
  std::vector<int32_t> out(n);
  synthesise(low.data(), high.data(), n, out.data(), 1);
  return out;
}

Plane randomPlane(int32_t w, int32_t h, std::mt19937 &rng, int32_t range) {
  std::uniform_int_distribution<int32_t> value(-range, range);
  Plane p(w, h);
  for (int32_t &v : p.values) v = value(rng);
  return p;
}

}  // namespace

TEST(Lifting, RoundingHalvesToEven) {
  using MG3Lifting::roundHalf;
  using MG3Lifting::roundQuarter;
  EXPECT_EQ(roundQuarter(2), 0);
  EXPECT_EQ(roundQuarter(6), 2);
  EXPECT_EQ(roundQuarter(-2), 0);
  EXPECT_EQ(roundQuarter(-6), -2);
  EXPECT_EQ(roundHalf(1), 0);
  EXPECT_EQ(roundHalf(3), 2);
  EXPECT_EQ(roundHalf(-1), 0);
  EXPECT_EQ(roundHalf(-3), -2);
  // The shift formulas against exact rounding, around 0 and at the ends of the 32-bit range.
  for (int64_t base : {int64_t(0), int64_t(INT32_MIN) + 50, int64_t(INT32_MAX) - 50}) {
    for (int64_t a = base - 50; a <= base + 50; ++a) {
      if (a < INT32_MIN || a > INT32_MAX) continue;
      EXPECT_EQ(roundHalf(int32_t(a)), roundHalfEven(a, 2)) << a;
      EXPECT_EQ(roundQuarter(int32_t(a)), roundHalfEven(a, 4)) << a;
    }
  }
}

// Lows [10, 20, 30] with highs [1, -2] over 5 samples, and lows alone over 6: the last odd sample of
// an even length reuses its one even neighbour.
TEST(Lifting, OneDimensionalKnownAnswers) {
  const std::vector<int32_t> five = {10, 16, 20, 24, 31}, six = {10, 15, 20, 25, 30, 30};
  EXPECT_EQ(productionRow({10, 20, 30}, {1, -2}, 5), five);
  EXPECT_EQ(referenceRow({10, 20, 30}, {1, -2}, 5), five);
  EXPECT_EQ(productionRow({10, 20, 30}, {0, 0, 0}, 6), six);
  EXPECT_EQ(referenceRow({10, 20, 30}, {0, 0, 0}, 6), six);
  EXPECT_EQ(productionRow({7}, {}, 1), std::vector<int32_t>{7});
  // x0 = 7 - R4(3 + 3), x1 = 3 + R2(2 x0).
  EXPECT_EQ(productionRow({7}, {3}, 2), (std::vector<int32_t>{5, 8}));
  EXPECT_EQ(referenceRow({7}, {3}, 2), (std::vector<int32_t>{5, 8}));
}

TEST(ForwardWavelet, OneDimensionalRoundTrip) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int32_t> value(-70000, 70000);
  for (int32_t n = 1; n <= 79; ++n) {
    std::vector<int32_t> x(n), low((n + 1) / 2), high(n / 2 + 1);
    for (int32_t &v : x) v = value(rng);
    analyse(x.data(), n, 1, low.data(), high.data());
    high.resize(n / 2);
    EXPECT_EQ(referenceRow(low, high, n), x) << n;
    EXPECT_EQ(productionRow(low, high, n), x) << n;
  }
}

// Decoding at level D gives the writer's low band at D: what the analysis of D levels leaves before it
// splits off its residual; at the image's level count, subband 0 alone.
TEST(ForwardWavelet, ReferenceRoundTripAtEveryLevel) {
  std::mt19937 rng(5);
  for (Residuals residuals : {Residuals::kZero, Residuals::kSome}) {
    for (const Size &s : {Size{3, 3}, Size{4, 7}, Size{16, 12}, Size{33, 65}, Size{64, 5}}) {
      const Plane image = randomPlane(s.width, s.height, rng, 40000);
      for (int levels = 0; levels <= 4; ++levels) {
        const Subbands sub = forwardWavelet(image, levels, residuals);
        for (int level = 0; level <= levels; ++level) {
          Plane expected = image;
          if (level == levels && level > 0) {
            expected = sub[0];
          } else if (level > 0) {
            const Subbands partial = forwardWavelet(image, level, residuals);
            expected = partial[0];
            for (size_t i = 0; i < expected.values.size(); ++i) expected.values[i] += partial[1].values[i];
          }
          const Plane got = referenceSynthesis(sub, s.width, s.height, levels, level);
          EXPECT_EQ(got.values, expected.values) << s.width << "x" << s.height << " L" << levels << " D" << level;
        }
      }
    }
  }
}

// Above the image the extra levels have no high bands: each doubles the size, even samples copied and
// odd ones the rounded mean of their neighbours.
TEST(ForwardWavelet, ReferenceEnlargesWithZeroHighs) {
  Plane image(3, 3);
  for (int32_t i = 0; i < 9; ++i) image.values[i] = 10 * i;
  const Plane got = referenceSynthesis(forwardWavelet(image, 0), 3, 3, 0, -1);
  ASSERT_EQ(got.width, 6);
  const std::vector<int32_t> firstRow = {0, 5, 10, 15, 20, 20}, secondRow = {15, 20, 25, 30, 35, 35};
  EXPECT_EQ(std::vector<int32_t>(got.values.begin(), got.values.begin() + 6), firstRow);
  EXPECT_EQ(std::vector<int32_t>(got.values.begin() + 6, got.values.begin() + 12), secondRow);
}
