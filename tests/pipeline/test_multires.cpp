// Multi-resolution filter: mode choice, exact nearest-neighbour output against a reference, strips
// that never exceed the caller's window, and the magnification range.
#include "PipelineFixtures.h"

#include "QVIMultiResFilter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace PipelineFixtures;

namespace {

// Builds the filter around a pattern source. The scale has to be set before initialize, which
// takes it into account for the size and the magnification range. A failed initialize is recorded
// with EXPECT, because gtest's ASSERT macros need a function returning void, so the filter is
// handed back either way and the test goes on.
QVIRef<QVIMultiResFilter> wrap(PatternStage &source, double xScale, double yScale, double minMag, double maxMag) {
  QVIRef<QVIMultiResFilter> filter;
  filter.adopt(QVIMultiResFilter::create());
  filter->setScale(xScale, yScale);
  EXPECT_EQ(filter->initialize(&source, 1.0, minMag, maxMag), QV_STATUS_SUCCESS);
  return filter;
}

// The source indices nearest-neighbour resampling may take for output pixel k: positions start at the
// mapped scene's corner and step by q (accumulated in float, so a position that is a whole number in
// exact arithmetic may land on either side of it).
std::vector<int64_t> sourceIndices(double start, double q, int64_t k, int64_t last) {
  // With start 0 and q 0.5, k = 3 gives exactly 1.5 and only index 1 is allowed. For k = 4 the
  // position is 2.0, so 1 and 2 are both accepted, since the accumulated float may stop just short
  // of 2. Duplicates in the list do no harm. The clamp turns the -1 that position 0 produces into
  // 0 and keeps the end at the last pixel.
  const double exact = start + double(k) * q;
  std::vector<int64_t> indices{int64_t(std::floor(exact))};
  if (exact - std::floor(exact) < 1e-5) indices.push_back(int64_t(std::floor(exact)) - 1);
  if (std::ceil(exact) - exact < 1e-5) indices.push_back(int64_t(std::ceil(exact)));
  for (int64_t &i : indices) i = std::max<int64_t>(0, std::min(i, last));
  return indices;
}

}  // namespace

TEST(MultiRes, ChoosesPassThroughOnlyForWholePixelIdentities) {
  {
    auto source = makePattern(100, 80, gray8(), 0.125, 1.0);
    // The filter leaves the scale at 1 and the scene lies on whole pixels, so source rows can go
    // to the caller unchanged. Even so the 40 rows arrive in several strips, which is why three
    // decode calls are counted.
    auto filter = wrap(*source, 1.0, 1.0, 0.125, 1.0);
    QVIRasterBuffer buffer(gray8(), 50, 40, nullptr);
    ASSERT_EQ(filter->readScene(QVIScene(10, 20, 50, 40, 1.0), buffer), QV_STATUS_SUCCESS);
    EXPECT_EQ(filter->getMode(), QVIMultiResFilter::MODE_PASS_THROUGH);
    EXPECT_EQ(source->count(StageCall::DECODE), 3u);
    // The buffer starts at the scene's corner, so its pixel (0, 0) is source pixel (10, 20).
    EXPECT_EQ(readSample(buffer, 0, 0, 0), patternValue(10, 20, 0, 0));
  }
  {
    // Half scale over [1/8, 1]: read at 1 from the source at 0.5 with steps of 1.
    auto source = makePattern(101, 80, gray8(), 0.125, 1.0);
    auto filter = wrap(*source, 0.5, 0.5, 0.25, 2.0);
    // 101 columns at half scale are 50.5, rounded up to 51; 80 rows give exactly 40.
    EXPECT_EQ(filter->getWidth(), 51u);
    EXPECT_EQ(filter->getHeight(), 40u);
    // The lower limit is not the 0.25 passed to initialize but reaches down to 0.0625.
    EXPECT_DOUBLE_EQ(filter->getMinMagnification(), 0.0625);
    EXPECT_DOUBLE_EQ(filter->getMaxMagnification(), 2.0);
    QVIRasterBuffer buffer(gray8(), 51, 40, nullptr);
    ASSERT_EQ(filter->readScene(QVIScene(0, 0, 51, 40, 1.0), buffer), QV_STATUS_SUCCESS);
    EXPECT_EQ(filter->getMode(), QVIMultiResFilter::MODE_PASS_THROUGH);
    // The first call the source logged already carries the mapped magnification: 1.0 asked of the
    // filter is 0.5 at the source.
    EXPECT_DOUBLE_EQ(source->log.front().scene.getMag(), 0.5);
    // A scene that the source's extent cuts is resampled, never passed through.
    QVIRasterBuffer wide(gray8(), 60, 40, nullptr);
    auto clippedSource = makePattern(101, 80, gray8(), 0.125, 1.0);
    auto clipped = wrap(*clippedSource, 0.5, 0.5, 0.25, 2.0);
    // The scene runs from 0.3 to 51.3 and so ends beyond the 51 columns of the scaled image.
    ASSERT_EQ(clipped->readScene(QVIScene(0.3, 0, 51, 40, 1.0), wide), QV_STATUS_SUCCESS);
    EXPECT_EQ(clipped->getMode(), QVIMultiResFilter::MODE_RESAMPLE);
  }
  {
    // A source read that fits one strip.
    auto source = makePattern(20, 10, gray8());
    // Doubling 20 x 10 gives 40 x 20, so this scene covers the whole source.
    auto filter = wrap(*source, 2.0, 2.0, 1.0, 1.0);
    QVIRasterBuffer buffer(gray8(), 40, 20, nullptr);
    ASSERT_EQ(filter->readScene(QVIScene(0, 0, 40, 20, 1.0), buffer), QV_STATUS_SUCCESS);
    EXPECT_EQ(filter->getMode(), QVIMultiResFilter::MODE_ONE_STRIP);
  }
  {
    // A single-magnification selective source reduced by more than 16 in area: one read per row.
    auto source = makePattern(200, 200, gray8());
    // A scale of 0.2 steps 5 source pixels each way, 25 in area and so above 16. The 200 rows
    // shrink to 40, and the source sees one BEGIN for each output row.
    auto filter = wrap(*source, 0.2, 0.2, 1.0, 1.0);
    QVIRasterBuffer buffer(gray8(), 40, 40, nullptr);
    ASSERT_EQ(filter->readScene(QVIScene(0, 0, 40, 40, 1.0), buffer), QV_STATUS_SUCCESS);
    EXPECT_EQ(filter->getMode(), QVIMultiResFilter::MODE_ROW_BY_ROW);
    EXPECT_EQ(source->count(StageCall::BEGIN), 40u);
    // Output (3, 7) times the step of 5 is source (15, 35).
    EXPECT_EQ(readSample(buffer, 3, 7, 0), patternValue(15, 35, 0, 0));
  }
}

// Each output pixel must equal one of the source pixels its position may fall on. A single
// expected value would be too strict, because the rounding of accumulated positions decides
// between neighbours.
TEST(MultiRes, ResampledOutputMatchesTheReference) {
  struct Case {
    double xScale, yScale;
    QVIScene scene;
  };
  // Scenes that start away from the origin check that the first position is mapped too: column 7
  // at scale 3 begins at source position 2.333, not at 0. The unequal pair 3.0 and 1.5 shows up
  // any mix-up of the two axes.
  const Case cases[] = {
      {2.0, 2.0, QVIScene(0, 0, 120, 100, 1.0)},
      {3.0, 3.0, QVIScene(7, 5, 100, 150, 1.0)},
      {0.5, 0.5, QVIScene(3, 11, 25, 20, 1.0)},
      {3.0, 1.5, QVIScene(0, 3, 90, 70, 1.0)},
      // Steps this close to 1 once passed the source's strips through although the whole-pixel sizes
      // differ (51 columns asked, 50 mapped).
      {1.0001, 1.0001, QVIScene(0, 0, 50.5005, 70.5005, 1.0)},
  };
  // Both heights must give the same picture. At scale 2 the 100 output rows need 50 source rows,
  // which take at least four strips of 16 but fit into one of 64, so output rows next to a strip's
  // edge are covered as well.
  for (uint32_t stripHeight : {16u, 64u}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(testing::Message() << c.xScale << "x" << c.yScale << " strips " << stripHeight);
      auto source = makePattern(60, 80, gray8());
      source->setStripHeight(stripHeight);
      auto filter = wrap(*source, c.xScale, c.yScale, 1.0, 1.0);
      // The sizes come from the scene itself, so a fractional extent is rounded in the same way
      // here as in the code that uses the scene.
      const int32_t cols = c.scene.getNumCols(), rows = c.scene.getNumRows();
      QVIRasterBuffer buffer(gray8(), uint32_t(cols), uint32_t(rows), nullptr);
      ASSERT_EQ(filter->readScene(c.scene, buffer), QV_STATUS_SUCCESS);
      EXPECT_EQ(source->windowMismatches(), 0u);
      // The step is the inverse of the scale: scale 2 moves half a source pixel for each output
      // pixel.
      const double qx = 1.0 / c.xScale, qy = 1.0 / c.yScale;
      const double x0 = c.scene.getCol() * qx, y0 = c.scene.getRow() * qy;
      EXPECT_NE(filter->getMode(), QVIMultiResFilter::MODE_PASS_THROUGH);
      for (int32_t r = 0; r < rows; ++r)
        for (int32_t col = 0; col < cols; ++col) {
          bool matched = false;
          // 59 and 79 are the last column and row of the 60 x 80 pattern.
          for (int64_t sx : sourceIndices(x0, qx, col, 59))
            for (int64_t sy : sourceIndices(y0, qy, r, 79))
              matched = matched || readSample(buffer, col, r, 0) == patternValue(sx, sy, 0, 0);
          // ASSERT ends the test at the first wrong pixel, so one misplaced strip does not report
          // thousands of them.
          ASSERT_TRUE(matched) << col << "," << r << " holds " << readSample(buffer, col, r, 0);
        }
    }
  }
}

TEST(MultiRes, InitialiseRangesAndGeo) {
  auto source = makePattern(1000, 600, gray8(), 0.125, 1.0);
  source->setGeoCoord(QVIGeoCoord(100, 200, 2, -2, 0.5, 0.25, nullptr));
  QVIRef<QVIMultiResFilter> filter;
  filter.adopt(QVIMultiResFilter::create());
  ASSERT_EQ(filter->initialize(source.get()), QV_STATUS_SUCCESS);
  // Initialised without a range, the filter reaches beyond the source's own 0.125 to 1 at both
  // ends.
  EXPECT_DOUBLE_EQ(filter->getMinMagnification(), 1.0 / 32);
  EXPECT_DOUBLE_EQ(filter->getMaxMagnification(), 512.0);

  QVIRef<QVIMultiResFilter> scaled;
  scaled.adopt(QVIMultiResFilter::create());
  // The two axes get different factors, so each value below shows which one it was derived from:
  // 1000 x 4 columns and 600 x 2 rows.
  scaled->setScale(4.0, 2.0);
  ASSERT_EQ(scaled->initialize(source.get(), 1.0, 1.0, 1.0), QV_STATUS_SUCCESS);
  EXPECT_EQ(scaled->getWidth(), 4000u);
  EXPECT_EQ(scaled->getHeight(), 1200u);
  // More pixels over the same ground make each one smaller: 2 / 4 = 0.5 across and -2 / 2 = -1
  // down. The x rotation follows the x factor, 0.5 / 4 = 0.125, while the corner stays at 100.
  EXPECT_DOUBLE_EQ(scaled->getGeoCoord()->getXRes(), 0.5);
  EXPECT_DOUBLE_EQ(scaled->getGeoCoord()->getYRes(), -1.0);
  EXPECT_DOUBLE_EQ(scaled->getGeoCoord()->getXRot(), 0.125);
  EXPECT_DOUBLE_EQ(scaled->getGeoCoord()->getX(), 100.0);
  // One magnification has to stand for two axes, so the geometric mean of the factors counts:
  // sqrt(4 x 2), about 2.83.
  EXPECT_DOUBLE_EQ(scaled->getMaxMagnification(), std::sqrt(8.0));

  QVIRef<QVIMultiResFilter> level;
  level.adopt(QVIMultiResFilter::create());
  // The integer overload takes a level, each one halving the size: 1000 / 2^2 = 250.
  ASSERT_EQ(level->initialize(source.get(), 2), QV_STATUS_SUCCESS);
  EXPECT_EQ(level->getWidth(), 250u);

  QVIRef<QVIMultiResFilter> broken;
  broken.adopt(QVIMultiResFilter::create());
  // setScale reports nothing about the NaN; the refusal comes from initialize.
  broken->setScale(NAN, 1.0);
  EXPECT_EQ(broken->initialize(source.get(), 1.0, 1.0, 1.0), QV_STATUS_FILTER_INIT_FAILED);
  // 64-bit integer samples are turned down at initialize, before a scene is read.
  auto wide = makePattern(4, 4, QVIPixel(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT64));
  QVIRef<QVIMultiResFilter> unsupported;
  unsupported.adopt(QVIMultiResFilter::create());
  EXPECT_EQ(unsupported->initialize(wide.get()), QV_STATUS_FILTER_INIT_FAILED);
}
