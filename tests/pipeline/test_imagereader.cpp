// Image reader bases: sizes at magnifications, costs, scene mapping, description from another image or
// from metadata, world files, and the stage manager's count.
#include "PipelineFixtures.h"

#include "QVIGeoImageReader.h"
#include "QVIMetadataDatabase.h"
#include "QVIMetadataWriteAccessor.h"
#include "QVIODynamicMemStream.h"
#include "QVIPixelLookupTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace PipelineFixtures;

namespace {

// A geo reader with nothing to decode.
struct GeoReader : QVIGeoImageReader {
  int64_t getFileSize() override { return -1; }
  QVStatusCode beginDecode(const QVIScene &) override { return QV_STATUS_SUCCESS; }
  // Succeeds without writing to the buffer, so tests can rely on this reader's description but not
  // on pixels.
  QVStatusCode decodeNextStrip(QVIRasterBuffer &, const QVIScene &) override { return QV_STATUS_SUCCESS; }
  QVStatusCode endDecode() override { return QV_STATUS_SUCCESS; }
};

QVIRef<GeoReader> makeReader() {
  QVIRef<GeoReader> reader;
  reader.adopt(new GeoReader());
  return reader;
}

// A failed ASSERT leaves this helper only; the calling test carries on.
void writeText(QVIODynamicMemStream &stream, const std::string &text) {
  ASSERT_EQ(stream.initialize(64, 1.6f), QV_STATUS_SUCCESS);
  ASSERT_EQ(stream.open(), QV_STATUS_SUCCESS);
  ASSERT_EQ(stream.write(text.data(), uint32_t(text.size())), text.size());
  // Writing leaves the position at the end, so without this step a reader would find no text.
  ASSERT_EQ(stream.seek(0, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
}

}  // namespace

TEST(ImageReader, SizesAtMagnificationsAndCosts) {
  auto reader = makePattern(1001, 999, gray8(), 0.125, 1.0);
  struct Case {
    double mag;
    QVStatusCode status;
    int32_t width, height;
  };
  // Sizes are rounded up, not to nearest: 1001 * 0.125 = 125.125 gives 126. 2.0 lies above the
  // maximum of 1.0 and 0.1 below the minimum of 0.125.
  for (const Case &c : {Case{0.5, 0, 501, 500}, Case{0.125, 0, 126, 125}, Case{1.0, 0, 1001, 999},
                        Case{2.0, QV_STATUS_OUT_OF_RANGE, 0, 0}, Case{0.1, QV_STATUS_OUT_OF_RANGE, 0, 0}}) {
    int32_t w = 0, h = 0;
    EXPECT_EQ(reader->getSizeAtMagnification(c.mag, w, h), c.status) << c.mag;
    // The zeros in the refused rows are fillers, so sizes are compared only after success.
    if (c.status == QV_STATUS_SUCCESS) {
      EXPECT_EQ(w, c.width);
      EXPECT_EQ(h, c.height);
    }
  }
  // A size beyond the signed 32-bit range at a large magnification is refused, not wrapped.
  auto deep = makePattern(5000, 5000, gray8(), 1.0, 1048576.0);
  int32_t w, h;
  // The magnification itself is in range, but 5000 * 1048576 = 5242880000 is more than 2147483647.
  EXPECT_EQ(deep->getSizeAtMagnification(1048576.0, w, h), QV_STATUS_OUT_OF_RANGE);

  auto rgb = makePattern(100, 100, rgb8());
  // 100 * 100 pixels of 3 bytes are 30000 bytes, which matches 29 whole units of 1024.
  EXPECT_EQ(rgb->estimateSceneCost(QVIScene(0, 0, 100, 100, 1.0)), 29);
  QVIScene mapped;
  EXPECT_TRUE(rgb->mapSceneToReader(QVIScene(90, -5, 20, 20, 1.0), mapped));
  // Columns 90 to 110 are cut at 100 and rows -5 to 15 at 0, leaving 10 by 15.
  EXPECT_EQ(mapped, QVIScene(90, 0, 10, 15, 1.0));
  const QVIScene outside(200, 0, 5, 5, 1.0);
  EXPECT_FALSE(rgb->mapSceneToReader(outside, mapped));
  // On failure the output is the scene passed in, not the result left by the call before.
  EXPECT_EQ(mapped, outside);
}

TEST(ImageReader, DescriptionFromAnotherImage) {
  auto source = makePattern(30, 40, rgb8(), 0.25, 4.0);
  QVIPixel background(rgb8());
  background.setSampleValuesUint8(5);
  source->setBackgroundPixel(&background);
  QVIPixelLookupTable table(rgb8(), 8);
  source->setPixelLookupTable(&table);
  auto reader = makeReader();
  ASSERT_EQ(reader->initialize(false), QV_STATUS_SUCCESS);
  ASSERT_NE(reader->getMetadata(), nullptr);
  ASSERT_EQ(reader->initFromImage(source.get()), QV_STATUS_SUCCESS);
  EXPECT_EQ(reader->getWidth(), 30u);
  EXPECT_EQ(reader->getHeight(), 40u);
  // Compares values through the pointers, unlike a filter, which shares its source's objects.
  EXPECT_EQ(*reader->getPixelProps(), *source->getPixelProps());
  EXPECT_EQ(reader->getBackgroundPixel()->getSampleValueUint8(1), 5);
  // The source has no no-data pixel, and the reader must show that as null and not make one up.
  EXPECT_EQ(reader->getNoDataPixel(), nullptr);
  EXPECT_EQ(reader->getPixelLookupTable()->getNumEntries(), 8u);
  EXPECT_EQ(reader->getMinMagnification(), 0.25);
  EXPECT_EQ(reader->getMaxMagnification(), 4.0);
  // A made-up placement stays marked as made up.
  EXPECT_TRUE(reader->isDefaultGeoCoord());
  EXPECT_DOUBLE_EQ(reader->getGeoCoord()->getY(), 39.0);
  source->setGeoCoord(QVIGeoCoord(1, 2, 3, -3, 0, 0, nullptr));
  // A second call on the same reader replaces the earlier description, and the default mark goes
  // once the source has a placement of its own.
  ASSERT_EQ(reader->initFromImage(source.get()), QV_STATUS_SUCCESS);
  EXPECT_FALSE(reader->isDefaultGeoCoord());
  EXPECT_DOUBLE_EQ(reader->getGeoCoord()->getXRes(), 3.0);
}

TEST(ImageReader, DescriptionFromMetadataLeavesNoDescriptionItems) {
  QVIMetadataDatabase database;
  {
    // The inner scope ends the writer before the database is handed to the reader.
    QVIMetadataWriteAccessor writer(database);
    ASSERT_EQ(writer.setDimensions(30, 20), QV_STATUS_SUCCESS);
    ASSERT_EQ(writer.setInputName("tile.sid"), QV_STATUS_SUCCESS);
    ASSERT_EQ(writer.setPixelProps(rgb8(), false), QV_STATUS_SUCCESS);
    QVIPixel background(rgb8());
    background.setSampleValuesUint8(uint8_t(200));
    ASSERT_EQ(writer.setBackgroundPixel(background), QV_STATUS_SUCCESS);
  }
  auto reader = makeReader();
  ASSERT_EQ(reader->initialize(false), QV_STATUS_SUCCESS);
  // Gives the reader the items first, so that the checks on its own database below can see which
  // ones the description step took out.
  ASSERT_EQ(reader->setMetadata(&database), QV_STATUS_SUCCESS);
  // The default origin checked below rests on this height: 20 - 1 = 19.
  reader->setDimensions(30, 20);
  QVIPixel pixel(rgb8());
  ASSERT_EQ(reader->initFromMetadata(database, pixel, true, true), QV_STATUS_SUCCESS);
  EXPECT_EQ(*reader->getPixelProps(), rgb8());
  // No dynamic-range items: the natural range.
  EXPECT_TRUE(reader->isFullDynamicRange());
  // A uint8 background is stored as the no-data value item and read back as the background.
  ASSERT_NE(reader->getBackgroundPixel(), nullptr);
  EXPECT_EQ(reader->getBackgroundPixel()->getSampleValueUint8(2), 200);
  EXPECT_EQ(reader->getNoDataPixel(), nullptr);
  EXPECT_TRUE(reader->isDefaultGeoCoord());
  EXPECT_DOUBLE_EQ(reader->getGeoCoord()->getY(), 19.0);
  // Items that the reader now answers for itself must be gone, since a copy left behind could
  // contradict a later setter. The input name is not part of the description and stays.
  const QVIMetadataDatabase &own = *reader->getMetadata();
  for (QVIMetadataTag tag :
       {QVI_TAG_IMAGE_WIDTH, QVI_TAG_IMAGE_HEIGHT, QVI_TAG_IMAGE_COLOR_SCHEME, QVI_TAG_IMAGE_NO_DATA_VALUE})
    EXPECT_FALSE(own.hasTag(tag)) << int(tag);
  EXPECT_TRUE(own.hasTag(QVI_TAG_IMAGE_INPUT_NAME));

  // The inverse writes the description back.
  QVIMetadataDatabase written;
  QVIMetadataWriteAccessor writer(written);
  ASSERT_EQ(QVIImageReader::writeImageMetadata(writer, *reader), QV_STATUS_SUCCESS);
  uint32_t w = 0, h = 0;
  ASSERT_EQ(writer.getDimensions(w, h), QV_STATUS_SUCCESS);
  EXPECT_EQ(w, 30u);
  // The placement is still the default one, so no origin is written and a later reader will not
  // take it for a real position.
  EXPECT_FALSE(written.hasTag(QVI_TAG_IMAGE_XY_ORIGIN));
  // The item is written even though this reader gives its file size as -1.
  EXPECT_TRUE(written.hasTag(QVI_TAG_IMAGE_INPUT_FILE_SIZE));
}

TEST(ImageReader, WorldFilesHonourTheFlagOnlyWhenAsked) {
  auto reader = makeReader();
  ASSERT_EQ(reader->initialize(false), QV_STATUS_SUCCESS);
  reader->setDimensions(10, 10);
  reader->setDefaultGeoCoord(*reader);
  EXPECT_FALSE(reader->getUseWorldFile());

  char text[512];
  // World file order: x resolution, two rotation terms, y resolution, then the x and y origin.
  snprintf(text, sizeof text, "%.15f\n%.15f\n%.15f\n%.15f\n%.15f\n%.15f\n", 2.0, 0.0, 0.0, -2.0, 500.0, 900.0);
  QVIODynamicMemStream stream;
  writeText(stream, text);
  // Starts as true to show that the call itself sets it to false.
  bool found = true;
  // With the last argument true the reader's own flag counts. It is off, so the file is passed
  // over: that is a success with nothing found, and the placement stays the default.
  EXPECT_EQ(reader->readWorldFile(stream, found, true), QV_STATUS_SUCCESS);
  EXPECT_FALSE(found);
  EXPECT_TRUE(reader->isDefaultGeoCoord());

  // With false the flag is ignored and the file is used although the flag is still off.
  EXPECT_EQ(reader->readWorldFile(stream, found, false), QV_STATUS_SUCCESS);
  EXPECT_TRUE(found);
  EXPECT_FALSE(reader->isDefaultGeoCoord());
  EXPECT_DOUBLE_EQ(reader->getGeoCoord()->getX(), 500.0);
  EXPECT_DOUBLE_EQ(reader->getGeoCoord()->getYRes(), -2.0);

  QVIODynamicMemStream shortStream;
  writeText(shortStream, "1\n0\n0\n-1\n7\n");
  // Five numbers where six are needed. The file is refused as a whole, so the x origin stays 500
  // and does not become the 7 already given.
  EXPECT_EQ(reader->readWorldFile(shortStream, found, false), QV_STATUS_WORLD_FILE_INVALID);
  EXPECT_FALSE(found);
  EXPECT_DOUBLE_EQ(reader->getGeoCoord()->getX(), 500.0);
}

TEST(ImageReader, StageManagerCountsItsStages) {
  QVIRef<FakeStageManager> manager;
  manager.adopt(new FakeStageManager(gray8(), {TileSpec{4, 4, 0, 3, 1, -1}}));
  EXPECT_EQ(manager->getNumStages(), 1u);
  QVIImageStage *stage = nullptr;
  // One tile means that 0 is the only valid index; the count itself is already out of range.
  EXPECT_EQ(manager->createStage(1, stage), QV_STATUS_OUT_OF_RANGE);
  ASSERT_EQ(manager->createStage(0, stage), QV_STATUS_SUCCESS);
  // The caller owns the reference that createStage hands out. The live count falls back to 0 only
  // if the manager keeps none of its own.
  stage->release();
  EXPECT_EQ(manager->live(), 0);
}
