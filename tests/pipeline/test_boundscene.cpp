// Bound scene: checking modes, placement setters, geographic placement, clipping and best fit.
#include "PipelineFixtures.h"

#include "QVIBoundScene.h"

#include <gtest/gtest.h>

using namespace PipelineFixtures;

namespace {

// Compares the five stored doubles with gtest's few-ulp tolerance, so rounding in a computed
// placement does not fail a test. A failure is reported at these lines, which is why table-driven
// callers add a trace.
void expectScene(const QVIScene &got, const QVIScene &expected) {
  EXPECT_DOUBLE_EQ(got.getCol(), expected.getCol());
  EXPECT_DOUBLE_EQ(got.getRow(), expected.getRow());
  EXPECT_DOUBLE_EQ(got.getWidth(), expected.getWidth());
  EXPECT_DOUBLE_EQ(got.getHeight(), expected.getHeight());
  EXPECT_DOUBLE_EQ(got.getMag(), expected.getMag());
}

}  // namespace

TEST(BoundScene, CheckingModes) {
  auto image = makePattern(100, 80, gray8(), 0.25, 1.0);
  // The field stored is what getScene must return after the call, on failure as well as on
  // success.
  struct Case {
    const char *name;
    QVIScene scene;
    int mode;
    QVStatusCode status;
    QVIScene stored;
  };
  // Modes 2 and 3 check, 1 stores without looking, 7 is not a mode. A refused scene is still
  // stored just as it was passed. For the clip row, columns -10 to 20 are cut to 0 to 20 and rows
  // 70 to 100 to 70 to 80, leaving 20 by 10.
  const Case cases[] = {
      {"inside, ends at the edge", QVIScene(20, 0, 80, 80, 1.0), 2, 0, QVIScene(20, 0, 80, 80, 1.0)},
      {"one column more", QVIScene(20, 0, 81, 80, 1.0), 2, QV_STATUS_SCENE_OUTSIDE_IMAGE, QVIScene(20, 0, 81, 80, 1.0)},
      {"magnification above the maximum", QVIScene(0, 0, 10, 10, 2.0), 2, QV_STATUS_SCENE_OUTSIDE_IMAGE,
       QVIScene(0, 0, 10, 10, 2.0)},
      {"inside at a quarter", QVIScene(0, 0, 25, 20, 0.25), 2, 0, QVIScene(0, 0, 25, 20, 0.25)},
      {"clip to the overlap", QVIScene(-10, 70, 30, 30, 1.0), 3, 0, QVIScene(0, 70, 20, 10, 1.0)},
      {"clip wholly outside", QVIScene(200, 0, 30, 30, 1.0), 3, QV_STATUS_SCENE_OUTSIDE_IMAGE,
       QVIScene(200, 0, 30, 30, 1.0)},
      {"clip thinner than 1e-8", QVIScene(100 - 1e-9, 0, 5, 5, 1.0), 3, QV_STATUS_SCENE_OUTSIDE_IMAGE,
       QVIScene(100 - 1e-9, 0, 5, 5, 1.0)},
      {"no check", QVIScene(-50, -50, 5, 5, 1.0), 1, 0, QVIScene(-50, -50, 5, 5, 1.0)},
      {"unknown mode", QVIScene(1, 2, 3, 4, 1.0), 7, QV_STATUS_UNKNOWN_MODE, QVIScene(1, 2, 3, 4, 1.0)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh object for each case, so a stored scene cannot be left over from the case before.
    QVIBoundScene bound(image.get());
    EXPECT_EQ(bound.setScene(c.scene, c.mode), c.status);
    expectScene(bound.getScene(), c.stored);
  }

  QVIBoundScene bound(image.get(), QVIScene(10, 10, 20, 20, 1.0));
  // 85 + 20 = 105 passes the 100 columns, yet the position is kept: the next move by -10 starts
  // from 85 and lands on 75.
  EXPECT_EQ(bound.moveTo(85, 5, 2), QV_STATUS_SCENE_OUTSIDE_IMAGE);
  EXPECT_EQ(bound.moveBy(-10, 0, 2), QV_STATUS_SUCCESS);
  expectScene(bound.getScene(), QVIScene(75, 5, 20, 20, 1.0));
  // Mode 1 skips the check, so the scene may lie outside the smaller image at 0.5.
  EXPECT_EQ(bound.scaleMagnification(0.5, 1), QV_STATUS_SUCCESS);
  EXPECT_DOUBLE_EQ(bound.getScene().getMag(), 0.5);
  // 0.125 is below the image's minimum of 0.25.
  EXPECT_EQ(bound.setMagnification(0.125, 2), QV_STATUS_SCENE_OUTSIDE_IMAGE);
}

TEST(BoundScene, WalkingAnImageInStripsShrinksTheLast) {
  auto image = makePattern(300, 1000, gray8());
  QVIBoundScene strip(image.get(), QVIScene(0, 0, 300, 64, 1.0));
  double rows = 64;
  int strips = 1;
  // Mode 3 clips the height at the bottom edge, so row plus height reaches exactly 1000 on the
  // last strip and ends the loop.
  while (strip.getScene().getRow() + strip.getScene().getHeight() < 1000) {
    // Must be fatal: a move that failed without advancing would keep the loop running for ever.
    ASSERT_EQ(strip.moveBy(0, 64, 3), QV_STATUS_SUCCESS);
    EXPECT_DOUBLE_EQ(strip.getScene().getRow(), 64.0 * strips);
    rows += strip.getScene().getHeight();
    ++strips;
  }
  // 15 full strips cover 960 rows and the sixteenth holds the other 40. One more step would start
  // at row 1024, where nothing overlaps.
  EXPECT_EQ(strips, 16);
  EXPECT_DOUBLE_EQ(strip.getScene().getHeight(), 1000 - 15 * 64);
  EXPECT_DOUBLE_EQ(rows, 1000);
  EXPECT_EQ(strip.moveBy(0, 64, 3), QV_STATUS_SCENE_OUTSIDE_IMAGE);
}

TEST(BoundScene, PlacementSetters) {
  auto image = makePattern(1000, 800, gray8(), 0.125, 1.0);
  QVIBoundScene bound(image.get());
  expectScene(bound.getScene(), QVIScene(0, 0, 1000, 800, 1.0));
  // Corners are inclusive pixels: columns 10 to 19 make a width of 10, rows 20 to 39 a height of
  // 20.
  bound.setFromCorners(10, 20, 19, 39, 0.5);
  expectScene(bound.getScene(), QVIScene(10, 20, 10, 20, 0.5));
  bound.setFromCenter(50, 60, 10, 20, 1.0);
  expectScene(bound.getScene(), QVIScene(45, 50, 10, 20, 1.0));
  // Values on both sides of a half: 1.6 goes to 2, 2.5 to 3 and 3.49 to 3.
  bound.setUpperLeft(0.4, 1.6, 2.5, 3.49, 1.0);
  bound.snapToWholePixels();
  expectScene(bound.getScene(), QVIScene(0, 2, 3, 3, 1.0));
  ASSERT_EQ(bound.setToMinMagnification(), QV_STATUS_SUCCESS);
  expectScene(bound.getScene(), QVIScene(0, 0, 125, 100, 0.125));
  bound.setToFullImage();
  expectScene(bound.getScene(), QVIScene(0, 0, 1000, 800, 1.0));

  QVIBoundScene other(image.get(), QVIScene(10, 10, 10, 10, 1.0));
  EXPECT_TRUE(other.intersectWith(QVIScene(15, 5, 20, 10, 1.0)));
  expectScene(other.getScene(), QVIScene(15, 10, 5, 5, 1.0));
  // Columns 15 to 20 and 20 to 25 share just an edge, which counts as no overlap, and the scene
  // stays as it was.
  EXPECT_FALSE(other.intersectWith(QVIScene(20, 10, 5, 5, 1.0)));
  expectScene(other.getScene(), QVIScene(15, 10, 5, 5, 1.0));
}

TEST(BoundScene, GeographicPlacement) {
  auto image = makePattern(1000, 800, gray8());
  image->setGeoCoord(QVIGeoCoord(5000.0, 9000.0, 2.0, -2.0, 0.0, 0.0, nullptr));
  QVIBoundScene bound(image.get());
  ASSERT_EQ(bound.setFromGeoUpperLeft(5020.0, 8980.0, 40.0, 60.0, 1.0), QV_STATUS_SUCCESS);
  expectScene(bound.getScene(), QVIScene(10, 10, 20, 30, 1.0));
  // The centre is column 20, row 25 at full size, and 40 by 60 units are 20 by 30 pixels. The
  // corner is then (10, 10), and 0.5 halves all four numbers.
  ASSERT_EQ(bound.setFromGeoCenter(5040.0, 8950.0, 40.0, 60.0, 0.5), QV_STATUS_SUCCESS);
  expectScene(bound.getScene(), QVIScene(5, 5, 10, 15, 0.5));
  ASSERT_EQ(bound.setFromGeoCorners(5020.0, 8980.0, 5038.0, 8962.0, 1.0), QV_STATUS_SUCCESS);
  expectScene(bound.getScene(), QVIScene(10, 10, 10, 10, 1.0));
  QVIGeoCoord geo;
  bound.getGeoCoord(geo);
  EXPECT_DOUBLE_EQ(geo.getX(), 5020.0);
  EXPECT_DOUBLE_EQ(geo.getY(), 8980.0);

  // With a resolution of 0 a position cannot be turned into pixels, so the call fails and leaves
  // the earlier scene in place.
  image->setGeoCoord(QVIGeoCoord(0.0, 0.0, 0.0, 0.0, 0.0, 0.0, nullptr));
  EXPECT_EQ(bound.setFromGeoUpperLeft(1.0, 1.0, 1.0, 1.0, 1.0), QV_STATUS_FAILURE);
  expectScene(bound.getScene(), QVIScene(10, 10, 10, 10, 1.0));
}

TEST(BoundScene, BestFitKeepsTheHeightStrictlyBelowTheWindow) {
  auto image = makePattern(1000, 1000, gray8(), 0.125, 1.0);
  QVIBoundScene bound(image.get());
  QVIScene fit;
  ASSERT_EQ(bound.setToBestFit(600, 600, fit), QV_STATUS_SUCCESS);
  expectScene(fit, QVIScene(0, 0, 500, 500, 0.5));
  // At 0.5 the image is 500 high, which is not below 500, so the fit goes on to 0.25. A window of
  // 100 fails because even the minimum 0.125 gives 125.
  ASSERT_EQ(bound.setToBestFit(500, 500, fit), QV_STATUS_SUCCESS);
  expectScene(fit, QVIScene(0, 0, 250, 250, 0.25));
  EXPECT_EQ(bound.setToBestFit(100, 100, fit), QV_STATUS_FAILURE);
  // A range reaching down to 0 must still end.
  auto unbounded = makePattern(1000, 1000, gray8(), 0.0, 1.0);
  QVIBoundScene loose(unbounded.get());
  EXPECT_EQ(loose.setToBestFit(0, 0, fit), QV_STATUS_FAILURE);
}
