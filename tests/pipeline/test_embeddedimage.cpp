// Embedded image: strip countdowns and source-read restarts, placement at magnifications, merging
// through the fill buffer, and the byte and fill buffers.
#include "PipelineFixtures.h"

#include "QVIByteBuffer.h"
#include "QVIEmbeddedImage.h"
#include "QVIFillBuffer.h"
#include "QVIMergeMethod.h"

#include <gtest/gtest.h>

using namespace PipelineFixtures;

namespace {

// Places the source with its top left corner at (x, y) in a width by height image. A null
// background or no-data pixel means there is none. The check is EXPECT because gtest's ASSERT
// macros cannot be used in a function that returns a value.
QVIRef<QVIEmbeddedImage> embed(PatternStage &source, uint32_t width, uint32_t height, double x, double y,
                               const QVIPixel *background, const QVIPixel *noData) {
  QVIRef<QVIEmbeddedImage> image;
  image.adopt(QVIEmbeddedImage::create());
  EXPECT_EQ(image->initialize(&source, width, height, x, y, background, noData), QV_STATUS_SUCCESS);
  return image;
}

// Keeps the order of the log, so an index into the result is the position among the calls of that
// kind.
std::vector<QVIScene> loggedScenes(const PatternStage &stage, StageCall::Kind kind) {
  std::vector<QVIScene> scenes;
  for (const StageCall &call : stage.log)
    if (call.kind == kind) scenes.push_back(call.scene);
  return scenes;
}

}  // namespace

TEST(EmbeddedImage, ReadRestartsBelowAPartialFirstStrip) {
  // Source rows start 5 rows into strip 2 of a scene read in 16-row strips.
  auto source = makePattern(40, 60, gray8());
  // The source covers columns 10 to 49 and rows 37 to 96. Counting strips from 0, strip 2 spans
  // rows 32 to 47, which leaves 48 - 37 = 11 source rows in it.
  auto image = embed(*source, 100, 200, 10, 37, nullptr, nullptr);
  QVIRasterBuffer buffer(gray8(), 100, 200, nullptr);
  ASSERT_EQ(image->readScene(QVIScene(0, 0, 100, 200, 1.0), buffer), QV_STATUS_SUCCESS);
  const std::vector<QVIScene> begins = loggedScenes(*source, StageCall::BEGIN);
  ASSERT_EQ(begins.size(), 2u);
  // The first read covers just those 11 rows. The second starts at source row 11 and takes the
  // other 49, so its 16-row strips line up with the strips of the embedding image.
  EXPECT_EQ(begins[0].getNumRows(), 11);
  EXPECT_EQ(begins[1].getUpperLeftRowInt(), 11);
  EXPECT_EQ(begins[1].getNumRows(), 49);
  EXPECT_EQ(source->count(StageCall::END), 2u);
  const std::vector<QVIScene> decodes = loggedScenes(*source, StageCall::DECODE);
  ASSERT_EQ(decodes.size(), 5u);  // 11 + 16 + 16 + 16 + 1 rows
  EXPECT_EQ(decodes[0].getNumRows(), 11);
  EXPECT_EQ(decodes[1].getNumRows(), 16);
  EXPECT_EQ(decodes[4].getNumRows(), 1);
  EXPECT_EQ(source->windowMismatches(), 0u);
  for (uint32_t r = 0; r < 200; ++r)
    for (uint32_t c = 0; c < 100; ++c) {
      // Half-open ranges: 10 + 40 = 50 and 37 + 60 = 97 are the first column and row past the
      // source. Outside them the buffer is expected to read 0, as there is no background to write.
      const bool inside = c >= 10 && c < 50 && r >= 37 && r < 97;
      ASSERT_EQ(readSample(buffer, c, r, 0), inside ? patternValue(c - 10, r - 37, 0, 0) : 0) << c << "," << r;
    }

  // A source whose top lies on a strip boundary is read with one beginRead; one wholly inside a strip
  // is begun and ended within it; one the scene does not touch is never opened.
  struct Case {
    double y;
    size_t begins;
    QVIScene scene;
  };
  // 32 is two strips of 16. A source of 10 rows at 18 ends at row 27, inside the strip of rows 16
  // to 31. The last scene starts at column 60, right of the source's last column 49.
  for (const Case &c : {Case{32, 1, QVIScene(0, 0, 100, 200, 1.0)}, Case{18, 1, QVIScene(0, 0, 100, 200, 1.0)},
                        Case{0, 0, QVIScene(60, 0, 40, 100, 1.0)}}) {
    auto tile = makePattern(40, c.y == 18 ? 10 : 60, gray8());
    auto placed = embed(*tile, 100, 200, 10, c.y, nullptr, nullptr);
    ASSERT_EQ(placed->readScene(c.scene, buffer), QV_STATUS_SUCCESS);
    EXPECT_EQ(tile->count(StageCall::BEGIN), c.begins) << c.y;
    // Ends must match begins, so a read that was opened is also closed, and a source that was not
    // opened is not ended.
    EXPECT_EQ(tile->count(StageCall::END), c.begins) << c.y;
    EXPECT_EQ(tile->windowMismatches(), 0u);
  }
}

TEST(EmbeddedImage, PlacementAtMagnificationsWithAndWithoutNoData) {
  struct Case {
    double x, y, mag;
    // The placement in whole pixels at the magnification, rounded to nearest: 10.4 * 0.5 = 5.2
    // gives 5, 3.6 * 0.5 = 1.8 gives 2, and 37 * 0.5 = 18.5 goes up to 19.
    int32_t wholeX, wholeY;
  };
  const Case cases[] = {{0, 0, 1.0, 0, 0}, {10, 37, 1.0, 10, 37}, {10.4, 3.6, 0.5, 5, 2}, {10, 37, 0.5, 5, 19}};
  for (const Case &c : cases) {
    // Both passes must give the same pixels, whether the source is merged through a no-data
    // comparison or not.
    for (bool withNoData : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " at " << c.mag << " no-data " << withNoData);
      auto source = makePattern(30, 20, rgb8(), 0.25, 1.0);
      QVIPixel background(rgb8()), noData(rgb8());
      background.setSampleValuesUint8(250);
      // Pattern values are never 0, so with exact no-data merging every source pixel still wins.
      noData.setSampleValuesUint8(uint8_t(0));
      auto image = embed(*source, 90, 60, c.x, c.y, &background, withNoData ? &noData : nullptr);
      image->setMergeMethod(QVI_MERGE_NODATA_EXACT);
      int32_t w, h;
      ASSERT_EQ(image->getSizeAtMagnification(c.mag, w, h), QV_STATUS_SUCCESS);
      QVIRasterBuffer buffer(rgb8(), uint32_t(w), uint32_t(h), nullptr);
      ASSERT_EQ(image->readScene(QVIScene(0, 0, w, h, c.mag), buffer), QV_STATUS_SUCCESS);
      int32_t sw, sh;
      // The source's own size at this magnification bounds the inside test. At 0.5 the 30 by 20
      // source is 15 by 10 and the image 45 by 30.
      source->getSizeAtMagnification(c.mag, sw, sh);
      for (uint16_t b = 0; b < 3; ++b)
        for (int32_t r = 0; r < h; ++r)
          for (int32_t col = 0; col < w; ++col) {
            const int32_t sx = col - c.wholeX, sy = r - c.wholeY;
            const bool inside = sx >= 0 && sy >= 0 && sx < sw && sy < sh;
            // The pattern is counted from the corner of the scaled source, so the expected value
            // depends on the offset from the rounded placement and not on full-size coordinates.
            ASSERT_EQ(readSample(buffer, col, r, b), inside ? patternValue(sx, sy, b, 0) : 250) << col << "," << r;
          }
    }
  }
  // Without background fill the rest of the strip keeps what it held.
  auto source = makePattern(10, 10, gray8());
  auto image = embed(*source, 30, 30, 5, 5, nullptr, nullptr);
  EXPECT_FALSE(image->getBackgroundFill());
  QVIRasterBuffer buffer(gray8(), 30, 30, nullptr);
  QVIPixel seven(gray8());
  seven.setSampleValuesUint8(7);
  buffer.fill(seven);
  ASSERT_EQ(image->readScene(QVIScene(0, 0, 30, 30, 1.0), buffer), QV_STATUS_SUCCESS);
  EXPECT_EQ(readSample(buffer, 0, 0, 0), 7);
  EXPECT_EQ(readSample(buffer, 5, 5, 0), patternValue(0, 0, 0, 0));
  // The source's default origin is (0, 9), one less than its height of 10, with a y step of -1.
  // Placing it 5 in and 5 down moves the image's origin 5 left and 5 up, to (-5, 14).
  EXPECT_DOUBLE_EQ(image->getGeoCoord()->getX(), -5.0);
  EXPECT_DOUBLE_EQ(image->getGeoCoord()->getY(), 9.0 + 5.0);
}

TEST(EmbeddedImage, NoDataPixelsLeaveWhatTheStripHeld) {
  auto source = makePattern(20, 20, gray8());
  QVIPixel noData(gray8());
  // patternValue(c, r) = 7c + 13r + 1 mod 251 (+1): value 1 + 1 at (0, 0) only among small ones.
  noData.setSampleValueUint8(0, uint8_t(patternValue(0, 0, 0, 0)));
  auto image = embed(*source, 20, 20, 0, 0, nullptr, &noData);
  image->setMergeMethod(QVI_MERGE_NODATA_EXACT);
  QVIRasterBuffer buffer(gray8(), 20, 20, nullptr);
  QVIPixel nine(gray8());
  nine.setSampleValuesUint8(9);
  buffer.fill(nine);
  ASSERT_EQ(image->readScene(QVIScene(0, 0, 20, 20, 1.0), buffer), QV_STATUS_SUCCESS);
  EXPECT_EQ(readSample(buffer, 0, 0, 0), 9);
  EXPECT_EQ(readSample(buffer, 1, 0, 0), patternValue(1, 0, 0, 0));
}

TEST(EmbeddedImage, SharedFillBufferCarriesNothingBetweenImages) {
  auto first = makePattern(40, 40, gray8());
  auto second = makePattern(10, 10, gray8());
  // Another seed gives the second source other values, so a pixel shows which source it came from.
  second->seed = 100;
  QVIFillBuffer shared(gray8());
  QVIPixel noData(gray8());
  noData.setSampleValuesUint8(uint8_t(0));
  QVIRef<QVIEmbeddedImage> a, b;
  a.adopt(QVIEmbeddedImage::create());
  b.adopt(QVIEmbeddedImage::create());
  ASSERT_EQ(a->setFillBuffer(&shared), QV_STATUS_SUCCESS);
  ASSERT_EQ(b->setFillBuffer(&shared), QV_STATUS_SUCCESS);
  ASSERT_EQ(a->initialize(first.get(), 40, 40, 0, 0, nullptr, &noData), QV_STATUS_SUCCESS);
  ASSERT_EQ(b->initialize(second.get(), 40, 40, 30, 30, nullptr, &noData), QV_STATUS_SUCCESS);
  QVIRasterBuffer buffer(gray8(), 40, 40, nullptr);
  ASSERT_EQ(a->readScene(QVIScene(0, 0, 40, 40, 1.0), buffer), QV_STATUS_SUCCESS);
  // Reads over the result of the first image without clearing it. The second source covers just
  // (30, 30) to (39, 39), so (29, 29) must still show the first.
  ASSERT_EQ(b->readScene(QVIScene(0, 0, 40, 40, 1.0), buffer), QV_STATUS_SUCCESS);
  EXPECT_EQ(readSample(buffer, 29, 29, 0), patternValue(29, 29, 0, 0));
  EXPECT_EQ(readSample(buffer, 30, 30, 0), patternValue(0, 0, 0, 100));
  EXPECT_EQ(readSample(buffer, 39, 39, 0), patternValue(9, 9, 0, 100));
}

TEST(EmbeddedImage, ByteAndFillBuffersGrowOnlyWhenAsked) {
  QVIByteBuffer empty;
  EXPECT_FALSE(empty.resize(0));
  QVIByteBuffer bytes(100);
  // Kept to show that shrinking to 50 bytes reuses the same block.
  void *block = bytes.getData();
  EXPECT_TRUE(bytes.grew());
  EXPECT_TRUE(bytes.resize(50));
  EXPECT_EQ(bytes.getData(), block);
  EXPECT_EQ(bytes.getSize(), 50u);
  // Reports on the latest resize only, so it goes back to false when the capacity of 100 was
  // enough.
  EXPECT_FALSE(bytes.grew());
  EXPECT_TRUE(bytes.resize(120));
  // Growth is to the exact size asked for, with no spare room.
  EXPECT_EQ(bytes.getCapacity(), 120u);
  EXPECT_TRUE(bytes.grew());
  bytes.fillBytes(0xAB);
  // Index 119 is the last byte, so the fill is shown to reach the end of the grown block.
  EXPECT_EQ(static_cast<uint8_t *>(bytes.getData())[119], 0xAB);

  QVIFillBuffer fill(QVIPixel(QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_UINT16));
  EXPECT_TRUE(fill.resize(10));
  EXPECT_TRUE(fill.grew());
  EXPECT_TRUE(fill.resize(5));
  EXPECT_FALSE(fill.grew());
  EXPECT_NE(fill.getBandData()[2], nullptr);
  // A byte size beyond a block's 32-bit size is refused, not wrapped.
  EXPECT_FALSE(fill.resize(uint64_t(1) << 31));
}
