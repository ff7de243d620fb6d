// Image model and strip reading: scene checks, strip tiling, delegates, background fill, image helpers.
#include "PipelineFixtures.h"

#include "QVIPixelLookupTable.h"

#include <gtest/gtest.h>

#include <cfloat>

using namespace PipelineFixtures;

namespace {

// Reads scenes from synthetic stages whose samples follow patternValue, so a wrong row, column or
// band shows up as a wrong number. The call log the stage keeps shows how a read was split: a
// begin, a run of strip decodes and an end. This helper adds the scene's upper-left whole pixel to
// the buffer position, so buffer sample (0, 0) belongs to the scene's corner and not to the
// image's. The tests then change strip heights, statuses, delegates, backgrounds and reference
// counts around that same path. Its ASSERT leaves the helper alone; the calling test runs on.
void expectPattern(const QVIRasterBuffer &buffer, const QVIScene &scene, int seed = 0) {
  const int32_t col0 = scene.getUpperLeftColInt(), row0 = scene.getUpperLeftRowInt();
  for (uint16_t b = 0; b < buffer.getNumBands(); ++b)
    for (int32_t r = 0; r < scene.getNumRows(); ++r)
      for (int32_t c = 0; c < scene.getNumCols(); ++c)
        ASSERT_EQ(readSample(buffer, c, r, b), patternValue(col0 + c, row0 + r, b, seed)) << c << "," << r << "," << b;
}

}  // namespace

// The expected count is the scene height over the strip height, rounded up: 100 / 16 gives 7 and
// 90 / 32 gives 3. A height of 0.2 has no whole row, so nothing is decoded, yet the read succeeds
// and still logs its begin and end.
TEST(ImageStage, StripsTileTheSceneRowsExactly) {
  struct Case {
    QVIScene scene;
    uint32_t stripHeight;
    int32_t strips;
  };
  const Case cases[] = {
      {QVIScene(0, 0, 50, 100, 1.0), 16, 7},        {QVIScene(3, 0.3, 20, 10.4, 1.0), 16, 1},
      {QVIScene(1.6, 7.4, 20.3, 40.2, 1.0), 16, 3}, {QVIScene(0, 10, 60, 16, 1.0), 16, 1},
      {QVIScene(0, 10, 60, 0.2, 1.0), 16, 0},       {QVIScene(5, 5, 30, 90, 0.5), 32, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.scene.getRow());
    auto stage = makePattern(200, 200, rgb8(), 0.25, 1.0);
    stage->setStripHeight(c.stripHeight);
    // Wide and high enough for the largest cases, 60 columns and 100 rows, so the buffer size
    // never decides a result here.
    QVIRasterBuffer buffer(rgb8(), 70, 120, nullptr);
    ASSERT_EQ(stage->readScene(c.scene, buffer), QV_STATUS_SUCCESS);
    ASSERT_EQ(stage->count(StageCall::DECODE), size_t(c.strips));
    EXPECT_EQ(stage->windowMismatches(), 0u);
    int64_t rows = 0;
    int32_t i = 0;
    for (const StageCall &call : stage->log) {
      if (call.kind != StageCall::DECODE) continue;
      // Strips step from the unrounded scene row. For the scene at 7.4 with height 40.2 the tops
      // are 7.4, 23.4 and 39.4, and the last strip keeps the remaining 8.2. Snapping the tops
      // first would shift the requested scenes by a fraction of a pixel.
      const double top = c.scene.getRow() + double(i) * c.stripHeight;
      EXPECT_DOUBLE_EQ(call.scene.getRow(), top);
      EXPECT_DOUBLE_EQ(call.scene.getHeight(),
                       std::min<double>(c.stripHeight, c.scene.getRow() + c.scene.getHeight() - top));
      rows += call.windowRows;
      ++i;
    }
    // Strip edges are fractional but windows hold whole rows, so the window heights must add up to
    // the scene's row count. A larger sum means rows decoded twice, a smaller one a gap.
    EXPECT_EQ(rows, c.scene.getNumRows());
    EXPECT_EQ(stage->log.front().kind, StageCall::BEGIN);
    EXPECT_EQ(stage->log.back().kind, StageCall::END);
    expectPattern(buffer, c.scene);
  }
}

// A row with two faults pins down which check answers first: the magnification case also lies
// outside the image, but the magnification status must win. In the last row a width of 0.2 leaves
// no whole column, which fails at the buffer window, unlike a scene without whole rows.
TEST(ImageStage, SceneChecksInTheirOrder) {
  struct Case {
    const char *name;
    QVIScene scene;
    uint32_t bufferCols;
    QVIPixel pixel;
    QVStatusCode expected;
  };
  const Case cases[] = {
      {"magnification above maximum", QVIScene(300, 0, 10, 10, 2.0), 10, gray8(), QV_STATUS_MAGNIFICATION_OUT_OF_RANGE},
      {"less than half a pixel outside", QVIScene(-0.4, 0, 100, 50, 1.0), 100, gray8(), QV_STATUS_SUCCESS},
      {"more than half a pixel outside", QVIScene(-0.6, 0, 100, 50, 1.0), 101, gray8(), QV_STATUS_SCENE_EXCEEDS_IMAGE},
      {"whole pixels past the right edge", QVIScene(100.4, 0, 100.4, 50, 1.0), 101, gray8(),
       QV_STATUS_SCENE_EXCEEDS_IMAGE},
      {"wholly outside", QVIScene(300, 0, 10, 10, 1.0), 10, gray8(), QV_STATUS_SCENE_OUTSIDE_IMAGE},
      {"buffer one column short", QVIScene(0, 0, 100, 50, 1.0), 99, gray8(), QV_STATUS_BUFFER_TOO_SMALL},
      {"data type", QVIScene(0, 0, 10, 10, 1.0), 10, QVIPixel(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT16),
       QV_STATUS_DATATYPE_MISMATCH},
      {"colour space", QVIScene(0, 0, 10, 10, 1.0), 10, QVIPixel(QVI_COLORSPACE_MULTIBAND, 1, QVI_SAMPLE_UINT8),
       QV_STATUS_COLORSPACE_MISMATCH},
      {"band count", QVIScene(0, 0, 10, 10, 1.0), 10, QVIPixel(QVI_COLORSPACE_GRAYSCALE, 2, QVI_SAMPLE_UINT8),
       QV_STATUS_BAND_COUNT_MISMATCH},
      {"no whole columns", QVIScene(0, 0, 0.2, 10, 1.0), 10, gray8(), QV_STATUS_BUFFER_WINDOW_FAILED},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto stage = makePattern(200, 200, gray8());
    QVIRasterBuffer buffer(c.pixel, c.bufferCols, 60, nullptr);
    EXPECT_EQ(stage->readScene(c.scene, buffer), c.expected);
    // These two statuses must come before beginDecode, so a refused scene leaves no decoder open.
    // The other failures are not held to that here.
    if (c.expected == QV_STATUS_BUFFER_TOO_SMALL || c.expected == QV_STATUS_SCENE_EXCEEDS_IMAGE) {
      EXPECT_EQ(stage->count(StageCall::BEGIN), 0u);
    }
  }
  // The fractional-width case on an image of exactly 100 columns: both scenes snap to (0, 100) but
  // the scene's whole pixels reach column 100.
  auto narrow = makePattern(100, 100, gray8());
  // With 101 columns the buffer holds the whole scene, so its size cannot be what makes the read
  // fail. The zero-strip read below uses it again.
  QVIRasterBuffer buffer(gray8(), 101, 16, nullptr);
  EXPECT_EQ(narrow->readScene(QVIScene(0.4, 0, 100.4, 16, 1.0), buffer), QV_STATUS_SCENE_EXCEEDS_IMAGE);
  auto zeroStrip = makePattern(100, 100, gray8());
  // A strip height of zero could never advance through the rows, so the read has to refuse it with
  // a status of its own.
  zeroStrip->setStripHeight(0);
  EXPECT_EQ(zeroStrip->readScene(QVIScene(0, 0, 10, 10, 1.0), buffer), QV_STATUS_OUT_OF_RANGE);
}

TEST(ImageStage, ProgressAndInterruptsStopTheRead) {
  auto stage = makePattern(100, 100, gray8());
  RecordingProgress progress;
  stage->setProgressDelegate(&progress);
  QVIRasterBuffer buffer(gray8(), 100, 100, nullptr);
  ASSERT_EQ(stage->readScene(QVIScene(0, 0, 100, 100, 1.0), buffer), QV_STATUS_SUCCESS);
  // The values are finished rows over 100, in steps of 16 rows: 0.16, 0.32 and so on to 0.96. The
  // last strip has just 4 rows and ends at 1.0. Zero is reported twice before the count moves.
  const std::vector<float> expected = {0.0f, 0.0f, 0.16f, 0.32f, 0.48f, 0.64f, 0.8f, 0.96f, 1.0f};
  // Stops the test on a length mismatch, because the loop below indexes both vectors by the
  // expected size.
  ASSERT_EQ(progress.values.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(progress.values[i], expected[i]);

  // The interrupt answers after strip 3: endRead runs, its own answer is dropped.
  auto interrupted = makePattern(100, 100, gray8());
  RecordingInterrupt interrupt;
  // Answering at the fourth poll leaves three strips decoded, so the interrupt is asked before a
  // strip and not after it.
  interrupt.stopAt = 4;
  interrupted->setInterruptDelegate(&interrupt);
  EXPECT_EQ(interrupted->readScene(QVIScene(0, 0, 100, 100, 1.0), buffer), 7u);
  EXPECT_EQ(interrupted->count(StageCall::DECODE), 3u);
  EXPECT_EQ(interrupted->count(StageCall::END), 1u);

  // A decode failing at strip 3 passes through after one endRead.
  auto failing = makePattern(100, 100, gray8());
  // The failing call is itself logged, which is why three decodes are counted. 4242 is an
  // arbitrary value that shows the decoder's status comes back unchanged.
  failing->failAtCall = 3;
  failing->failStatus = 4242;
  EXPECT_EQ(failing->readScene(QVIScene(0, 0, 100, 100, 1.0), buffer), 4242u);
  EXPECT_EQ(failing->count(StageCall::DECODE), 3u);
  EXPECT_EQ(failing->count(StageCall::END), 1u);

  // A progress refusal right after beginDecode still releases the decoder.
  auto refused = makePattern(100, 100, gray8());
  RecordingProgress refusing;
  refusing.failAt = 1;
  refusing.answer = 9;
  refused->setProgressDelegate(&refusing);
  EXPECT_EQ(refused->readScene(QVIScene(0, 0, 100, 100, 1.0), buffer), 9u);
  EXPECT_EQ(refused->count(StageCall::END), 1u);
  EXPECT_EQ(refused->count(StageCall::DECODE), 0u);
}

TEST(ImageStage, BackgroundFillPerSampleWidth) {
  // These four types take 1, 2, 4 and 8 bytes per sample, so one pass covers each of those widths.
  const QVISampleType types[] = {QVI_SAMPLE_SINT8, QVI_SAMPLE_UINT16, QVI_SAMPLE_FLOAT32, QVI_SAMPLE_FLOAT64};
  for (QVISampleType type : types) {
    SCOPED_TRACE(int(type));
    const QVIPixel pixel(QVI_COLORSPACE_MULTIBAND, 2, type);
    auto stage = makePattern(50, 50, pixel);
    QVIRasterBuffer parent(pixel, 8, 6, nullptr);
    // The window starts at (1, 1) inside the parent, so a fill that ignores the window offset or
    // the row stride leaves marks in the border that the parent check finds.
    QVIRasterBuffer window(parent, 1, 1, 5, 4);
    EXPECT_EQ(stage->fillWithBackground(QVIScene(0, 0, 3, 2, 1.0), window), QV_STATUS_SUCCESS);
    for (uint32_t r = 0; r < 6; ++r)
      for (uint32_t c = 0; c < 8; ++c) ASSERT_EQ(readSample(parent, c, r, 1), 0.0);
    QVIPixel background(pixel);
    // Eight bytes are given so that the widest type has enough to read. The check below looks at
    // band 1 byte by byte, so it needs no conversion per type.
    background.getSample(0)->setValueBytes("\x05\x00\x00\x00\x00\x00\x00\x00");
    background.getSample(1)->setValueBytes("\x07\x00\x00\x00\x00\x00\x00\x00");
    ASSERT_EQ(stage->setBackgroundPixel(&background), QV_STATUS_SUCCESS);
    // The scene's fraction of 0.4 does not move the fill. It starts at the window's own corner and
    // covers 3 by 2 pixels, which is parent columns 1 to 3 and rows 1 to 2, although the window is
    // 5 by 4.
    ASSERT_EQ(stage->fillWithBackground(QVIScene(0.4, 0, 3, 2, 1.0), window), QV_STATUS_SUCCESS);
    const uint32_t size = parent.getSampleSize(1);
    for (uint32_t r = 0; r < 6; ++r)
      for (uint32_t c = 0; c < 8; ++c) {
        const bool inside = c >= 1 && c < 4 && r >= 1 && r < 3;
        const uint8_t *sample = static_cast<const uint8_t *>(parent.getTotalSamplePtr(c, r, 1));
        for (uint32_t k = 0; k < size; ++k) ASSERT_EQ(sample[k], inside && k == 0 ? 7 : 0) << c << "," << r;
      }
  }
  // This type is as wide as FLOAT64, which is filled above, yet it is refused. The sample type
  // decides, not the number of bytes.
  const QVIPixel wide(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT64);
  auto stage = makePattern(10, 10, wide);
  QVIRasterBuffer buffer(wide, 4, 4, nullptr);
  ASSERT_EQ(stage->setBackgroundPixel(&wide), QV_STATUS_SUCCESS);
  EXPECT_EQ(stage->fillWithBackground(QVIScene(0, 0, 4, 4, 1.0), buffer), QV_STATUS_UNSUPPORTED_DATATYPE);
}

TEST(ImageStage, DefaultBackgroundFullRangeAndGeoPositions) {
  struct Case {
    QVIColorSpace space;
    uint16_t bands;
    std::vector<int> expected;
  };
  // Additive colour spaces start at 0 and ink-based ones at 255 in every band. With RGB_ALPHA the
  // colours are 0 but alpha is 255, so the default is opaque.
  const Case cases[] = {
      {QVI_COLORSPACE_GRAYSCALE, 1, {0}},
      {QVI_COLORSPACE_RGB, 3, {0, 0, 0}},
      {QVI_COLORSPACE_RGB_ALPHA, 4, {0, 0, 0, 255}},
      {QVI_COLORSPACE_CMYK, 4, {255, 255, 255, 255}},
      {QVI_COLORSPACE_CMY, 3, {255, 255, 255}},
  };
  for (const Case &c : cases) {
    auto stage = makePattern(4, 4, QVIPixel(c.space, c.bands, QVI_SAMPLE_UINT8));
    QVIPixel *pixel = stage->createDefaultBackgroundPixel();
    ASSERT_NE(pixel, nullptr);
    for (uint16_t b = 0; b < c.bands; ++b)
      EXPECT_EQ(pixel->getSampleValueUint8(b), c.expected[b]) << int(c.space) << " band " << b;
    // createDefaultBackgroundPixel hands ownership to the caller. The checks in the loop are
    // EXPECTs, so a wrong band does not skip this delete.
    delete pixel;
  }

  auto byteStage = makePattern(4, 4, rgb8());
  EXPECT_TRUE(byteStage->isFullDynamicRange());
  QVIPixel low(rgb8()), high(rgb8());
  // Raising the minimum from 0 to 1 is enough to lose the full range, even with the maximum at its
  // limit.
  low.setSampleValuesUint8(1);
  high.setSampleValuesToMax();
  byteStage->setDynamicRange(low, high);
  EXPECT_FALSE(byteStage->isFullDynamicRange());
  const QVIPixel float32(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_FLOAT32);
  auto floatStage = makePattern(4, 4, float32);
  EXPECT_TRUE(floatStage->isFullDynamicRange());
  // FLT_MIN is the smallest positive normal float, not the most negative one, so the default float
  // range starts just above zero.
  EXPECT_FLOAT_EQ(floatStage->getMinDynamicRange()->getSampleValueFloat32(0), FLT_MIN);
  auto wideStage = makePattern(4, 4, QVIPixel(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT32));
  EXPECT_FALSE(wideStage->isFullDynamicRange());
  // 4 by 4 pixels with 3 one-byte bands give 48 bytes.
  EXPECT_EQ(byteStage->getRawSize(), 48u);

  auto geoStage = makePattern(11, 21, gray8());
  geoStage->setGeoCoord(QVIGeoCoord(100.0, 500.0, 2.0, -3.0, 0.0, 0.0, nullptr));
  // Anchor 0 gives (0, 0). Anchors 1 to 3 run along the top, 4 to 6 along the bottom and 7 to 9
  // through the middle. Far edges are the positions of the last pixels: x is 100 + 10 * 2 = 120
  // for 11 columns, and y is 500 - 20 * 3 = 440 for 21 rows.
  const double expected[10][2] = {{0, 0},     {100, 500}, {110, 500}, {120, 500}, {100, 440},
                                  {110, 440}, {120, 440}, {100, 470}, {110, 470}, {120, 470}};
  for (int anchor = 0; anchor <= 9; ++anchor) {
    double x, y;
    geoStage->getGeoPosition(anchor, x, y);
    EXPECT_DOUBLE_EQ(x, expected[anchor][0]) << anchor;
    EXPECT_DOUBLE_EQ(y, expected[anchor][1]) << anchor;
  }
}

TEST(ImageStage, ReferenceCountsDeleteOnTheLastRelease) {
  int destroyed = 0;
  // A new stage starts with one reference, so the first addReference returns 2. Each QVIRef built
  // from the pointer or copied adds one more, which makes the next explicit call return 5.
  PatternStage *stage = new PatternStage(4, 4, gray8());
  stage->destroyed = &destroyed;
  EXPECT_EQ(stage->addReference(), 2);
  {
    QVIRef<PatternStage> holder(stage);
    QVIRef<PatternStage> copy = holder;
    EXPECT_EQ(stage->addReference(), 5);
    EXPECT_EQ(stage->release(), 4);
  }
  // Leaving the block dropped the two references of holder and copy, from 4 to 2, so this release
  // returns 1.
  EXPECT_EQ(stage->release(), 1);
  EXPECT_EQ(destroyed, 0);
  // The last release deletes the stage, so the pointer must not be used afterwards. The result is
  // read from the local counter instead.
  EXPECT_EQ(stage->release(), 0);
  EXPECT_EQ(destroyed, 1);
}
