// Mosaic filter: geometry and validation of the tiles, merged reads against a reference painter, mixed
// resolutions through multi-resolution filters, tile opening and release.
#include "PipelineFixtures.h"

#include "QVIMergeMethod.h"
#include "QVIMosaicFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace PipelineFixtures;

namespace {

// Builds mosaics from lists of tile descriptions and compares what they read with a simple painter
// that looks up each canvas pixel on its own. makeMosaic wires a fake stage manager to the filter,
// and the manager's counters show how many tiles were opened and how many are still open. Its
// initialization status is kept here and not asserted, because the validation cases expect
// failures. Geometry comes first, then painted reads under various strip heights, then tile
// opening and release, and at the end random layouts run through the same painter.
struct Mosaic {
  QVIRef<FakeStageManager> manager;
  QVIRef<QVIMosaicFilter> mosaic;
  QVStatusCode status;
};

Mosaic makeMosaic(std::vector<TileSpec> tiles, bool allowAnyScale = true, bool useFinest = true,
                  const QVIPixel &pixel = gray8()) {
  Mosaic m;
  // adopt takes over the reference a new object starts with. Building the QVIRef from the pointer
  // would add a second one, and the object would never be deleted.
  m.manager.adopt(new FakeStageManager(pixel, std::move(tiles)));
  m.mosaic.adopt(QVIMosaicFilter::create());
  m.status = m.mosaic->initialize(m.manager.get(), nullptr, allowAnyScale, useFinest);
  m.mosaic->setFillMethod(QVI_MERGE_NODATA_EXACT);
  return m;
}

TileSpec tile(uint32_t w, uint32_t h, double x, double y, int seed, double res = 1.0) {
  // The y resolution is the negated x resolution, so y falls as rows go down and (x, y) belongs to
  // the tile's top-left corner.
  TileSpec t{w, h, x, y, res, -res};
  t.seed = seed;
  return t;
}

// At magnification 1, for tiles of resolution (1, -1): the highest-index tile covering a canvas pixel
// gives it its pattern value, else the background (0).
int paint(const std::vector<TileSpec> &tiles, double originX, double originY, int64_t c, int64_t r) {
  // Counts down so that a later tile hides an earlier one. The test-and-decrement form also ends
  // properly with an unsigned index and with an empty list.
  for (size_t i = tiles.size(); i-- > 0;) {
    const TileSpec &t = tiles[i];
    // Canvas row r lies at y = originY - r, so the tile row is t.y minus that. With a tile at x =
    // 50 on a canvas starting at 0, canvas column 60 is tile column 10. The casts cut toward zero,
    // so tile origins must be whole numbers: an offset of -0.5 would become 0 and count as inside.
    const int64_t tc = int64_t(originX + c - t.x), tr = int64_t(t.y - (originY - r));
    if (tc >= 0 && tr >= 0 && tc < int64_t(t.width) && tr < int64_t(t.height)) return patternValue(tc, tr, 0, t.seed);
  }
  return 0;
}

void expectPainted(QVIMosaicFilter &mosaic, const std::vector<TileSpec> &tiles, const QVIScene &scene) {
  const int32_t cols = scene.getNumCols(), rows = scene.getNumRows();
  QVIRasterBuffer buffer(gray8(), uint32_t(cols), uint32_t(rows), nullptr);
  ASSERT_EQ(mosaic.readScene(scene, buffer), QV_STATUS_SUCCESS);
  // The origin comes from the mosaic itself, so a wrong origin would shift both sides alike. The
  // geometry test therefore checks it against fixed numbers as well.
  const double ox = mosaic.getGeoCoord()->getX(), oy = mosaic.getGeoCoord()->getY();
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c)
      ASSERT_EQ(readSample(buffer, c, r, 0),
                paint(tiles, ox, oy, scene.getUpperLeftColInt() + c, scene.getUpperLeftRowInt() + r))
          << c << "," << r;
}

}  // namespace

TEST(Mosaic, GeometryAndPaintedReads) {
  struct Case {
    const char *name;
    std::vector<TileSpec> tiles;
    uint32_t width, height;
    double x, y;
  };
  // The canvas is the bounding box of the tiles. In the last case the tiles span x from 0 to 90
  // and y from 80 down to 75 - 90 = -15, which gives 90 by 95 with the origin at (0, 80).
  const Case cases[] = {
      {"side by side", {tile(100, 100, 0, 99, 0), tile(100, 100, 100, 99, 50)}, 200, 100, 0, 99},
      {"overlapping", {tile(100, 100, 0, 99, 0), tile(100, 100, 50, 99, 50)}, 150, 100, 0, 99},
      {"gap", {tile(100, 60, 0, 99, 0), tile(40, 100, 150, 119, 7)}, 190, 100, 0, 119},
      {"offset rows", {tile(70, 45, 3, 80, 1), tile(60, 90, 30, 75, 2), tile(20, 20, 0, 10, 3)}, 90, 95, 0, 80},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Mosaic m = makeMosaic(c.tiles);
    ASSERT_EQ(m.status, QV_STATUS_SUCCESS);
    EXPECT_EQ(m.mosaic->getWidth(), c.width);
    EXPECT_EQ(m.mosaic->getHeight(), c.height);
    EXPECT_DOUBLE_EQ(m.mosaic->getGeoCoord()->getX(), c.x);
    EXPECT_DOUBLE_EQ(m.mosaic->getGeoCoord()->getY(), c.y);
    EXPECT_DOUBLE_EQ(m.mosaic->getGeoCoord()->getXRes(), 1.0);
    EXPECT_DOUBLE_EQ(m.mosaic->getGeoCoord()->getYRes(), -1.0);
    // Neither strip height may change the picture. With both, strip edges also fall inside tiles.
    for (uint32_t stripHeight : {16u, 64u}) {
      m.mosaic->setStripHeight(stripHeight);
      expectPainted(*m.mosaic, c.tiles, QVIScene(0, 0, c.width, c.height, 1.0));
      // This scene starts off the strip grid and stops 7 columns and 3 rows short of the canvas
      // edges, so strip tops do not line up with the first read.
      expectPainted(*m.mosaic, c.tiles, QVIScene(13, 37, c.width - 20, c.height - 40, 1.0));
    }
    int32_t w, h;
    ASSERT_EQ(m.mosaic->getSizeAtMagnification(4.0, w, h), QV_STATUS_SUCCESS);
    EXPECT_EQ(w, int32_t(4 * c.width));
    QVIScene reader;
    // A scene may need several tiles, so the mosaic offers no single reader to map it to.
    EXPECT_FALSE(m.mosaic->mapSceneToReader(QVIScene(0, 0, 10, 10, 1.0), reader));
  }
}

// With a negative x resolution x falls as columns grow, so the canvas starts at the largest x,
// 199. The second tile therefore fills columns 0 to 99 and the first one columns 100 to 199.
TEST(Mosaic, NegativeXResolutionPlacesTilesFromTheRight) {
  std::vector<TileSpec> tiles = {tile(100, 100, 99, 99, 0), tile(100, 100, 199, 99, 50)};
  for (TileSpec &t : tiles) t.xRes = -1.0;
  Mosaic m = makeMosaic(tiles);
  ASSERT_EQ(m.status, QV_STATUS_SUCCESS);
  EXPECT_EQ(m.mosaic->getWidth(), 200u);
  EXPECT_DOUBLE_EQ(m.mosaic->getGeoCoord()->getX(), 199.0);
  EXPECT_DOUBLE_EQ(m.mosaic->getGeoCoord()->getXRes(), -1.0);
  QVIRasterBuffer buffer(gray8(), 200, 100, nullptr);
  ASSERT_EQ(m.mosaic->readScene(QVIScene(0, 0, 200, 100, 1.0), buffer), QV_STATUS_SUCCESS);
  EXPECT_EQ(readSample(buffer, 0, 0, 0), patternValue(0, 0, 0, 50));
  EXPECT_EQ(readSample(buffer, 100, 5, 0), patternValue(0, 5, 0, 0));
  EXPECT_EQ(readSample(buffer, 199, 99, 0), patternValue(99, 99, 0, 0));
}

TEST(Mosaic, TileValidation) {
  struct Case {
    const char *name;
    std::vector<TileSpec> tiles;
    bool allowAny, finest;
    QVStatusCode expected;
  };
  auto scaled = [](TileSpec t, double xRes, double yRes) {
    t.xRes = xRes;
    t.yRes = yRes;
    return t;
  };
  const TileSpec base = tile(100, 100, 0, 99, 0);
  const TileSpec next = tile(100, 100, 100, 99, 1);
  // Sign changes are refused even when any scale is allowed. With allowAny off, resolutions must
  // differ by a power of two that is the same in x and y: 2 passes, 3 fails, and 2 by 4 fails.
  // With finest off as well, even a difference of 1e-8 is too much. The 32-bit case needs about
  // 1e12 / 1e-3 = 1e15 columns.
  const Case cases[] = {
      {"x sign", {base, scaled(next, -1, -1)}, true, true, QV_STATUS_MOSAIC_X_RES_MISMATCH},
      {"y sign", {base, scaled(next, 1, 1)}, true, true, QV_STATUS_MOSAIC_Y_RES_MISMATCH},
      {"ratio 3", {base, scaled(next, 3, -3)}, false, true, QV_STATUS_MOSAIC_X_RES_NOT_POWER_OF_TWO},
      {"ratio 2", {base, scaled(next, 2, -2)}, false, true, QV_STATUS_SUCCESS},
      {"ratio 2 by 4", {base, scaled(next, 2, -4)}, false, true, QV_STATUS_MOSAIC_X_RES_MISMATCH},
      {"exact grid off by 1e-8", {base, scaled(next, 1 + 1e-8, -1)}, false, false, QV_STATUS_MOSAIC_X_RES_MISMATCH},
      {"exact grid y off", {base, scaled(next, 1, -1 - 1e-8)}, false, false, QV_STATUS_MOSAIC_Y_RES_MISMATCH},
      {"zero resolution", {base, scaled(next, 0, -1)}, true, true, QV_STATUS_MOSAIC_X_RES_MISMATCH},
      {"NaN resolution", {base, scaled(next, 1, NAN)}, true, true, QV_STATUS_MOSAIC_Y_RES_MISMATCH},
      {"infinite origin", {base, tile(100, 100, INFINITY, 99, 1)}, true, true, QV_STATUS_MOSAIC_X_RES_MISMATCH},
      {"canvas beyond 32 bits",
       {base, scaled(tile(100, 100, 1e12, 99, 1), 1e-3, -1)},
       true,
       true,
       QV_STATUS_FILTER_INIT_FAILED},
      {"no tiles", {}, true, true, QV_STATUS_FILTER_INIT_FAILED},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(makeMosaic(c.tiles, c.allowAny, c.finest).status, c.expected);
  }
  QVIRef<FakeStageManager> failing;
  failing.adopt(new FakeStageManager(gray8(), {base, next}));
  // The first tile opens and the second fails. The odd status must come back unchanged, and a live
  // count of zero proves that the tile already opened was released.
  failing->failIndex = 1;
  failing->failStatus = 4321;
  EXPECT_EQ(QVIMosaicFilter::checkStages(failing.get(), true, true), 4321u);
  EXPECT_EQ(failing->live(), 0);
}

TEST(Mosaic, FileSizeIsUnknownWhenAnyTileIsUnknown) {
  std::vector<TileSpec> tiles = {tile(10, 10, 0, 9, 0), tile(10, 10, 10, 9, 1)};
  tiles[0].fileSize = 100;
  tiles[1].fileSize = 50;
  EXPECT_EQ(makeMosaic(tiles).mosaic->getFileSize(), 150);
  // -1 stands for an unknown size and must not be added in, which would give 99.
  tiles[1].fileSize = -1;
  EXPECT_EQ(makeMosaic(tiles).mosaic->getFileSize(), -1);
}

TEST(Mosaic, MixedResolutionsThroughMultiResolutionFilters) {
  // The second tile has 50 pixels of 2 units, so it covers 100 units and the canvas is 200 by 100
  // at the finer resolution.
  std::vector<TileSpec> tiles = {tile(100, 100, 0, 99, 0), tile(50, 50, 100, 99, 9, 2.0)};
  for (TileSpec &t : tiles) t.minMag = 0.25;
  Mosaic m = makeMosaic(tiles, false, true);
  ASSERT_EQ(m.status, QV_STATUS_SUCCESS);
  EXPECT_EQ(m.mosaic->getWidth(), 200u);
  EXPECT_EQ(m.mosaic->getHeight(), 100u);
  // The coarse tile is read at twice the canvas magnification, so its lower limit of 0.25 is
  // reached at a canvas magnification of 0.125.
  EXPECT_DOUBLE_EQ(m.mosaic->getMinMagnification(), 0.125);
  EXPECT_DOUBLE_EQ(m.mosaic->getMaxMagnification(), 2.0);
  struct Case {
    double mag;
    // Tile 0 read at mag0 with step q0; tile 1 read at mag1 with step q1, starting at canvas column c1.
    double q0, q1;
    int32_t c1;
  };
  // At magnification 1 the coarse tile would have to be read at 2, so its pixels are doubled:
  // canvas columns 100 and 101 both show its column 0, and 102 shows column 1. At 0.5 and 0.25
  // both tiles step by whole pixels. The second tile starts at 100 times the magnification.
  for (const Case &c : {Case{1.0, 1.0, 0.5, 100}, Case{0.5, 1.0, 1.0, 50}, Case{0.25, 1.0, 1.0, 25}}) {
    SCOPED_TRACE(c.mag);
    int32_t w, h;
    m.mosaic->getSizeAtMagnification(c.mag, w, h);
    QVIRasterBuffer buffer(gray8(), uint32_t(w), uint32_t(h), nullptr);
    ASSERT_EQ(m.mosaic->readScene(QVIScene(0, 0, w, h, c.mag), buffer), QV_STATUS_SUCCESS);
    for (int32_t r = 0; r < h; ++r)
      for (int32_t col = 0; col < w; ++col) {
        const int expected = col < c.c1 ? patternValue(int64_t(col * c.q0), int64_t(r * c.q0), 0, 0)
                                        : patternValue(int64_t((col - c.c1) * c.q1), int64_t(r * c.q1), 0, 9);
        ASSERT_EQ(readSample(buffer, col, r, 0), expected) << col << "," << r;
      }
  }
}

TEST(Mosaic, IdleTilesAreReleasedAndReopened) {
  // Four tiles stacked, 64 rows each, read in 64-row strips.
  std::vector<TileSpec> tiles;
  for (int i = 0; i < 4; ++i) tiles.push_back(tile(50, 64, 0, 255 - 64.0 * i, i));
  Mosaic m = makeMosaic(tiles);
  ASSERT_EQ(m.status, QV_STATUS_SUCCESS);
  // Initialization opens every tile once to check it and keeps none open.
  EXPECT_EQ(m.manager->created, 4);
  EXPECT_EQ(m.manager->live(), 0);
  // Strips as high as the tiles make each strip need exactly one of them.
  m.mosaic->setStripHeight(64);

  // Progress calls arrive during the read, so this sees how many tiles are open at those moments.
  // Checking afterwards would miss a read that opens all of them and releases them at the end.
  struct LiveProbe : QVIProgressDelegate {
    QVStatusCode setProgress(float) override {
      most = std::max(most, manager->live());
      return 0;
    }
    FakeStageManager *manager;
    int most = 0;
  } probe;
  probe.manager = m.manager.get();
  m.mosaic->setProgressDelegate(&probe);
  expectPainted(*m.mosaic, tiles, QVIScene(0, 0, 50, 256, 1.0));
  EXPECT_LE(probe.most, 2);
  // Four opens from the initialization plus one per tile for the read, so no tile was released too
  // early and opened a second time.
  EXPECT_EQ(m.manager->created, 8);
  // A second read opens the tiles again through the manager.
  expectPainted(*m.mosaic, tiles, QVIScene(0, 0, 50, 256, 1.0));
  EXPECT_GT(m.manager->created, 8);

  // A strip across a row of tiles that it reads whole holds one open at a time, and none after it.
  std::vector<TileSpec> row;
  for (int i = 0; i < 8; ++i) row.push_back(tile(10, 32, 10.0 * i, 31, i));
  Mosaic across = makeMosaic(row);
  ASSERT_EQ(across.status, QV_STATUS_SUCCESS);
  across.mosaic->setStripHeight(32);
  const int opened = across.manager->created;
  expectPainted(*across.mosaic, row, QVIScene(0, 0, 80, 32, 1.0));
  EXPECT_EQ(across.manager->created, opened + 8);
  // The highest count covers the manager's whole life, so it shows that the checks during
  // initialization also held one tile at a time.
  EXPECT_EQ(across.manager->mostLive, 1);
  EXPECT_EQ(across.manager->live(), 0);

  // A strip that only touches a tile's edge does not open it.
  Mosaic edge = makeMosaic({tile(100, 100, 0, 99, 0), tile(100, 100, 0, 199, 1)});
  const int before = edge.manager->created;
  QVIRasterBuffer buffer(gray8(), 100, 100, nullptr);
  ASSERT_EQ(edge.mosaic->readScene(QVIScene(0, 0, 100, 100, 1.0), buffer), QV_STATUS_SUCCESS);
  EXPECT_EQ(edge.manager->created, before + 1);
}

TEST(Mosaic, RandomTilesMatchThePainter) {
  // The fixed seed makes runs repeatable with one toolchain. The distributions, and the order in
  // which the arguments below are drawn, may differ between compilers, so a failing trial number
  // need not carry over.
  std::mt19937 rng(31337);
  for (int trial = 0; trial < 25; ++trial) {
    SCOPED_TRACE(trial);
    const int count = std::uniform_int_distribution<int>(2, 12)(rng);
    std::vector<TileSpec> tiles;
    for (int i = 0; i < count; ++i)
      tiles.push_back(tile(
          std::uniform_int_distribution<uint32_t>(5, 60)(rng), std::uniform_int_distribution<uint32_t>(5, 90)(rng),
          std::uniform_int_distribution<int>(-40, 80)(rng), std::uniform_int_distribution<int>(0, 150)(rng), i * 17));
    Mosaic m = makeMosaic(tiles);
    ASSERT_EQ(m.status, QV_STATUS_SUCCESS);
    // Strip height changes with every trial and tile release is switched off on every third, so
    // six trials run through all the combinations.
    m.mosaic->setStripHeight(trial % 2 ? 16 : 64);
    m.mosaic->setReleaseIdleTiles(trial % 3 != 0);
    const uint32_t w = m.mosaic->getWidth(), h = m.mosaic->getHeight();
    expectPainted(*m.mosaic, tiles, QVIScene(0, 0, w, h, 1.0));
    // The start lies on the canvas, and the size drawn below is between 1 and what is left from
    // there, so the scene is never empty and never sticks out.
    const double c0 = std::uniform_int_distribution<uint32_t>(0, w - 1)(rng);
    const double r0 = std::uniform_int_distribution<uint32_t>(0, h - 1)(rng);
    expectPainted(*m.mosaic, tiles,
                  QVIScene(c0, r0, std::uniform_int_distribution<uint32_t>(1, uint32_t(w - c0))(rng),
                           std::uniform_int_distribution<uint32_t>(1, uint32_t(h - r0))(rng), 1.0));
    // The estimate may not exceed the canvas area in units of 1024 pixels, however many tiles
    // overlap. The division rounds down, so a canvas of 100 by 100 allows at most 9.
    EXPECT_LE(m.mosaic->estimateSceneCost(QVIScene(0, 0, w, h, 1.0)), int64_t(w) * h / 1024);
  }
}
