/*
 * Checks view rectangles, zoom levels, integer shifts and range helpers against tables of worked
 * values. A table test walks its rows, so a new case is a new row, and a trace or streamed value
 * names the row that fails. Doubles are mostly compared exactly, which pins the rounding, the
 * saturation at the 32-bit limits and the treatment of NaN and infinity. The tests share only the
 * constants below and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "QVIScene.h"
#include "QVIUtils.h"
#include "QVMath.h"

using namespace Quovane;

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
const double kNaN = std::nan("");
const double kInf = std::numeric_limits<double>::infinity();

}  // namespace

TEST(Scene, DefaultIsUnsetAndEmpty) {
  const QVIScene scene;
  EXPECT_EQ(scene.getMag(), -1.0);
  EXPECT_EQ(scene.getNumCols(), 0);
  EXPECT_EQ(scene.getNumRows(), 0);
}

// Columns and rows follow one rule; each row of the table is checked along both axes.
TEST(Scene, WholePixelTable) {
  // The values follow from rounding both edges half up: start 0.4 with size 2.2 ends at 2.6, so
  // the first pixel is 0, the last is 3 - 1 = 2 and the count is 3. The centre 1.5 rounds to 2,
  // which gives toCenter 2 - 0 = 2 and centerInt 2 - 1 = 1. Start 2.2 with size 0.2 rounds both
  // edges to 2, so last falls before first and the count is 0.
  struct Row {
    double start, size;
    int32_t first, last, count, toCenter, centerInt;
  } rows[] = {
      {0.4, 2.2, 0, 2, 3, 2, 1},
      {-0.5, 1.0, 0, 0, 1, 0, -1},
      {0.5, 1.0, 1, 1, 1, 0, 0},
      {2.2, 0.2, 2, 1, 0, 0, 1},
      {10.0, 20.0, 10, 29, 20, 10, 19},
      // Far outside the 32-bit range the whole-pixel values saturate instead of wrapping.
      {1e12, 1e12, kMax, kMax, kMax, kMax, kMax},
      {-1e12, 10.0, kMin, kMin, 10, 5, kMin},
      {kNaN, 1.0, 0, 0, 0, 0, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.start);
    const QVIScene cols(r.start, 7.0, r.size, 3.0, 1.0);
    EXPECT_EQ(cols.getUpperLeftColInt(), r.first);
    EXPECT_EQ(cols.getLowerLeftColInt(), r.first);
    EXPECT_EQ(cols.getLowerRightColInt(), r.last);
    EXPECT_EQ(cols.getUpperRightColInt(), r.last);
    EXPECT_EQ(cols.getNumCols(), r.count);
    EXPECT_EQ(cols.getNumColsToCenter(), r.toCenter);
    EXPECT_EQ(cols.getCenterColInt(), r.centerInt);
    // This name hides the table for the rest of the body, which is harmless because the loop has
    // already bound its range.
    const QVIScene rows(7.0, r.start, 3.0, r.size, 1.0);
    EXPECT_EQ(rows.getUpperLeftRowInt(), r.first);
    EXPECT_EQ(rows.getUpperRightRowInt(), r.first);
    EXPECT_EQ(rows.getLowerRightRowInt(), r.last);
    EXPECT_EQ(rows.getLowerLeftRowInt(), r.last);
    EXPECT_EQ(rows.getNumRows(), r.count);
    EXPECT_EQ(rows.getNumRowsToCenter(), r.toCenter);
    EXPECT_EQ(rows.getCenterRowInt(), r.centerInt);
  }
}

// Corners come as x, y pairs in the order upper left, upper right, lower left, lower right,
// centre. The real right edge is 1 + 10 = 11, while the whole-pixel one is the last pixel inside,
// 10.
TEST(Scene, CornersAndCenter) {
  const QVIScene scene(1.0, 2.0, 10.0, 4.0, 0.5);
  double d[10];
  scene.getCornersAndCenter(d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], d[9]);
  const double expected[10] = {1, 2, 11, 2, 1, 6, 11, 6, 6, 4};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(d[i], expected[i]) << i;
  int32_t n[10];
  scene.getCornersAndCenterInt(n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9]);
  const int32_t expectedInt[10] = {1, 2, 10, 2, 1, 5, 10, 5, 5, 3};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(n[i], expectedInt[i]) << i;
  double c[4];
  scene.getCorners(c[0], c[1], c[2], c[3]);
  EXPECT_EQ(c[2], 11.0);
  EXPECT_EQ(c[3], 6.0);
  int32_t ci[4];
  scene.getCornersInt(ci[0], ci[1], ci[2], ci[3]);
  EXPECT_EQ(ci[2], 10);
  EXPECT_EQ(ci[3], 5);
}

// Clipping cuts to 0..maxCols and 0..maxRows and keeps the magnification: columns -5..15 become
// 0..10, rows 10..30 become 10..25. A scene wholly outside keeps its start and gets size 0.
TEST(Scene, ClipTable) {
  struct Row {
    QVIScene scene;
    double maxCols, maxRows;
    QVIScene expected;
  } rows[] = {
      {QVIScene(-5, 10, 20, 20, 0.25), 10, 25, QVIScene(0, 10, 10, 15, 0.25)},
      {QVIScene(2, 3, 4, 5, 1), 100, 100, QVIScene(2, 3, 4, 5, 1)},
      {QVIScene(50, 60, 5, 5, 2), 10, 10, QVIScene(50, 60, 0, 0, 2)},
  };
  for (const Row &r : rows) EXPECT_EQ(r.scene.clip(r.maxCols, r.maxRows), r.expected);
}

TEST(Scene, EqualityIsExact) {
  EXPECT_EQ(QVIScene(1, 2, 3, 4, 1), QVIScene(1, 2, 3, 4, 1));
  EXPECT_NE(QVIScene(1, 2, 3, 4, 1), QVIScene(1, 2, 3, 4, 0.5));
  // NaN differs from itself, so a scene holding one is unequal even to an identical scene.
  EXPECT_NE(QVIScene(kNaN, 2, 3, 4, 1), QVIScene(kNaN, 2, 3, 4, 1));
}

// The level is the negated base-2 logarithm of the magnification, rounded: 0.7 gives 0.51 and so
// 1, and the square root of 0.5 gives a half that goes up to 1.
TEST(Magnification, LevelTable) {
  struct Row {
    double mag;
    int32_t level;
  } rows[] = {
      {0.25, 2},
      {1.0, 0},
      {4.0, -2},
      {0.7, 1},
      {std::sqrt(0.5), 1},
      {std::ldexp(1.0, -20), 20},
      {std::ldexp(1.0, 127), -127},
      // No level: zero, negative (the unset -1), NaN; and saturation at the extremes.
      {0.0, kMax},
      {-1.0, kMax},
      {kNaN, kMax},
      {kInf, kMin},
      {std::numeric_limits<double>::denorm_min(), 1074},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.mag);
    EXPECT_EQ(QVMath::magToLevel(r.mag), r.level);
    EXPECT_EQ(QVIUtils::magToLevel(r.mag), r.level);
  }
  EXPECT_DOUBLE_EQ(QVMath::magToLevelExact(0.125), 3.0);
  EXPECT_EQ(QVMath::levelToMag(-20), 1048576.0);
  EXPECT_EQ(QVIUtils::levelToMag(3), 0.125);
  // Negating kMin does not fit in 32 bits, so the exponent has to be formed in a wider type or as
  // a double.
  EXPECT_EQ(QVMath::levelToMag(kMin), kInf);
  EXPECT_EQ(QVMath::levelToMag(kMax), 0.0);
}

// The step up comes a quarter of the way between powers on the logarithmic scale: 2^0.25 is about
// 1.189, so 1.18 goes to 1 and 1.19 to 2.
TEST(Magnification, SnapTable) {
  struct Row {
    double mag, snapped;
  } rows[] = {{0.55, 0.5}, {0.6, 1.0}, {1.18, 1.0}, {1.19, 2.0}, {3.0, 4.0}, {1.0, 1.0}, {0.25, 0.25}};
  for (const Row &r : rows) EXPECT_EQ(QVIUtils::snapMag(r.mag), r.snapped) << r.mag;
}

namespace {

// Offers just the two accessors snapMagToStage reads, so no real stage is needed.
struct FakeStage {
  double minMag, maxMag;
  double getMinMagnification() const { return minMag; }
  double getMaxMagnification() const { return maxMag; }
};

}  // namespace

TEST(Magnification, SnapToStageClampsToItsRange) {
  const FakeStage stage{0.125, 4.0};
  EXPECT_EQ(QVIUtils::snapMagToStage(0.01, stage), 0.125);
  EXPECT_EQ(QVIUtils::snapMagToStage(0.3, stage), 0.5);
  EXPECT_EQ(QVIUtils::snapMagToStage(3.0, stage), 4.0);
  EXPECT_EQ(QVIUtils::snapMagToStage(100.0, stage), 4.0);
}

TEST(Magnification, PowerOfTwoTable) {
  struct Row {
    double mag;
    bool power;
  } rows[] = {{0.5, true},    {1.009, true}, {0.992, true}, {0.75, false}, {1.02, false},
              {1024.0, true}, {0.0, false},  {-2.0, false}, {kNaN, false}, {kInf, false}};
  for (const Row &r : rows) EXPECT_EQ(QVIUtils::isPowerOfTwoMag(r.mag), r.power) << r.mag;
  EXPECT_TRUE(QVMath::isPowerOfTwo(1));
  EXPECT_TRUE(QVMath::isPowerOfTwo(0x80000000u));
  EXPECT_FALSE(QVMath::isPowerOfTwo(0));
  EXPECT_FALSE(QVMath::isPowerOfTwo(6));
}

TEST(Magnification, DimsAtMag) {
  int32_t w = -1, h = -1;
  EXPECT_EQ(QVIUtils::getDimsAtMag(1001, 999, 0.5, w, h), QV_STATUS_SUCCESS);
  EXPECT_EQ(w, 501);
  EXPECT_EQ(h, 500);
  EXPECT_EQ(QVIUtils::getDimsAtMag(1000, 10, 1048576.0, w, h), QV_STATUS_SUCCESS);
  EXPECT_EQ(w, 1048576000);
  // The earlier success filled both values; resetting them shows that the two refused calls write
  // neither. 5000 * 1048576 is past 2^31 - 1.
  w = h = -1;
  EXPECT_EQ(QVIUtils::getDimsAtMag(5000, 10, 1048576.0, w, h), QV_STATUS_OUT_OF_RANGE);
  EXPECT_EQ(QVIUtils::getDimsAtMag(5, 5, kNaN, w, h), QV_STATUS_OUT_OF_RANGE);
  EXPECT_EQ(w, -1);
  EXPECT_EQ(h, -1);
}

// A positive level shifts right and a negative one left. The ceil column rounds away from zero, so
// -5 by 1 gives -3 in both columns. Levels beyond 31 must not reach the shift operator, where they
// are undefined.
TEST(Math, ShiftTable) {
  struct Row {
    int32_t value, level, ceil, floor;
    bool overflows;
  } rows[] = {
      {5, 1, 3, 2, false},
      {-5, 1, -3, -3, false},
      {0, 3, 0, 0, false},
      {1, 3, 1, 0, false},
      {-1, 3, -1, -1, false},
      {5, 0, 5, 5, false},
      {-5, 0, -5, -5, false},
      {(1 << 30) - 1, -1, 2147483646, 2147483646, false},
      {1 << 30, -1, kMax, kMax, true},
      {-(1 << 30), -1, kMin, kMin, true},
      {kMax, 31, 1, 0, false},
      {kMin, 31, -1, -1, false},
      {kMin, 1, -(1 << 30), -(1 << 30), false},
      {7, 200, 1, 0, false},
      {-7, kMax, -1, -1, false},
      {1, -31, kMax, kMax, true},
      {0, -31, 0, 0, false},
      {3, kMin, kMax, kMax, true},
      {-3, -40, kMin, kMin, true},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << r.value << " by " << r.level);
    EXPECT_EQ(QVMath::shiftCeil(r.value, r.level), r.ceil);
    EXPECT_EQ(QVMath::shiftFloor(r.value, r.level), r.floor);
    EXPECT_EQ(QVMath::shiftOverflows(r.value, r.level), r.overflows);
  }
}

TEST(Math, ComparisonsAndRanges) {
  EXPECT_TRUE(QVMath::nearlyEqual(1.0, 1.5, 0.5));
  EXPECT_FALSE(QVMath::nearlyEqual(1.0, 1.6, 0.5));
  EXPECT_TRUE(QVMath::nearlyEqualPercent(200.0, 202.0, 1.0));
  EXPECT_FALSE(QVMath::nearlyEqualPercent(200.0, 203.0, 1.0));
  EXPECT_TRUE(QVMath::rangesOverlap(0, 5, 5, 9));
  EXPECT_FALSE(QVMath::rangesOverlap(0, 5, 6, 9));
  double first, last, size, centre;
  // Size comes before centre here, and both ends are inclusive: 127.5 - 255 / 2 = 0 and 127.5 +
  // 255 / 2 = 255.
  QVIUtils::centreSizeToRange(256, 127.5, first, last);
  EXPECT_EQ(first, 0.0);
  EXPECT_EQ(last, 255.0);
  QVIUtils::rangeToCentreSize(first, last, size, centre);
  EXPECT_EQ(size, 256.0);
  EXPECT_EQ(centre, 127.5);
  QVIUtils::centreSizeToRange(3, 10, first, last);
  EXPECT_EQ(first, 9.0);
  EXPECT_EQ(last, 11.0);
}

// The numbers and the joined text are checked apart, so a version change has to update both.
TEST(Version, SdkVersionTexts) {
  uint32_t major, minor, revision, build;
  const char *tag;
  QVIUtils::getSdkVersion(major, minor, revision, build, tag);
  EXPECT_EQ(major, 7u);
  EXPECT_EQ(build, 2181u);
  EXPECT_STREQ(tag, "HEAD");
  EXPECT_STREQ(QVIUtils::getSdkVersionString(), "SDK Version 7.0.0.2181.HEAD");
}
