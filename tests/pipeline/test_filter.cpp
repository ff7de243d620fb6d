// Image filter forwarding and the override mix-ins' data semantics.
#include "PipelineFixtures.h"

#include "QVIImageFilter.h"
#include "QVIMetadataDatabase.h"
#include "QVIMetadataItem.h"
#include "QVIPixelLookupTable.h"

#include <gtest/gtest.h>

using namespace PipelineFixtures;

namespace {

// The items share the value 1, since the tests look at names and counts only. EXPECT is used
// because the function returns a value.
QVIMetadataDatabase databaseWith(std::initializer_list<const char *> names) {
  QVIMetadataDatabase database;
  uint32_t value = 1;
  for (const char *name : names)
    EXPECT_EQ(database.addItem(QVIMetadataItem(name, QVI_METADATA_UINT32, &value)), QV_STATUS_SUCCESS);
  return database;
}

}  // namespace

TEST(Override, FreshReaderDefaults) {
  PatternStage *stage = new PatternStage(0, 0, gray8());
  QVIRef<PatternStage> holder;
  // The holder owns the reference and frees the stage at the end, while the raw pointer is used
  // for the calls.
  holder.adopt(stage);
  // A reader before its description is set: PatternStage sets size, pixel and geo, so check the rest.
  EXPECT_EQ(stage->getStripHeight(), 16u);
  EXPECT_TRUE(stage->isSelective());
  EXPECT_EQ(stage->getMinMagnification(), 1.0);
  EXPECT_EQ(stage->getMaxMagnification(), 1.0);
  EXPECT_EQ(stage->getBackgroundPixel(), nullptr);
  EXPECT_EQ(stage->getNoDataPixel(), nullptr);
  EXPECT_EQ(stage->getPixelLookupTable(), nullptr);
  EXPECT_EQ(stage->getProgressDelegate(), nullptr);
  EXPECT_EQ(stage->getMaskSource(), nullptr);
  EXPECT_TRUE(stage->isDefaultGeoCoord());
  // Height 0: the default origin is row -1, not a wrapped unsigned value.
  EXPECT_DOUBLE_EQ(stage->getGeoCoord()->getY(), -1.0);
}

TEST(Override, SettersCopyAndNullClears) {
  auto stage = makePattern(10, 100, rgb8());
  QVIPixel background(rgb8());
  background.setSampleValuesUint8(9);
  ASSERT_EQ(stage->setBackgroundPixel(&background), QV_STATUS_SUCCESS);
  // Changes the caller's pixel after the call. Reading 9 and not 1 shows that the stage holds a
  // copy.
  background.setSampleValuesUint8(1);
  EXPECT_EQ(stage->getBackgroundPixel()->getSampleValueUint8(2), 9);
  // Handing a stage its own pixel back must not free it before the copy.
  ASSERT_EQ(stage->setBackgroundPixel(stage->getBackgroundPixel()), QV_STATUS_SUCCESS);
  EXPECT_EQ(stage->getBackgroundPixel()->getSampleValueUint8(0), 9);
  // Passes the stage's own two pixels in swapped order. Both must be copied before either is
  // replaced: if the minimum were overwritten first, the maximum would be read back as 255 instead
  // of 0.
  ASSERT_EQ(stage->setDynamicRange(*stage->getMaxDynamicRange(), *stage->getMinDynamicRange()), QV_STATUS_SUCCESS);
  EXPECT_EQ(stage->getMinDynamicRange()->getSampleValueUint8(0), 255);
  EXPECT_EQ(stage->getMaxDynamicRange()->getSampleValueUint8(0), 0);
  ASSERT_EQ(stage->setBackgroundPixel(nullptr), QV_STATUS_SUCCESS);
  EXPECT_EQ(stage->getBackgroundPixel(), nullptr);

  QVIPixelLookupTable table(rgb8(), 4);
  ASSERT_EQ(stage->setPixelLookupTable(&table), QV_STATUS_SUCCESS);
  // A different address with the same number of entries shows that the table was copied too.
  EXPECT_NE(stage->getPixelLookupTable(), &table);
  EXPECT_EQ(stage->getPixelLookupTable()->getNumEntries(), 4u);
  ASSERT_EQ(stage->setPixelLookupTable(nullptr), QV_STATUS_SUCCESS);
  EXPECT_EQ(stage->getPixelLookupTable(), nullptr);

  const QVIPixel float32(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_FLOAT32);
  // New pixel properties reset the dynamic range to the natural one of the new sample type, so the
  // swapped 255 and 0 from above must be gone.
  ASSERT_EQ(stage->setPixelProps(float32), QV_STATUS_SUCCESS);
  EXPECT_TRUE(stage->getMinDynamicRange()->getSample(0)->isMinValue());
  EXPECT_TRUE(stage->getMaxDynamicRange()->getSample(0)->isMaxValue());
  // 0 asks for the full width of the sample type, 32 bits for a float32. A smaller number such as
  // 12 is kept as given.
  ASSERT_EQ(stage->setBitsPerSample(0), QV_STATUS_SUCCESS);
  EXPECT_EQ(stage->getPixelProps()->getSample(0)->getBitsPerSample(), 32u);
  ASSERT_EQ(stage->setBitsPerSample(12), QV_STATUS_SUCCESS);
  EXPECT_EQ(stage->getPixelProps()->getSample(0)->getBitsPerSample(), 12u);

  // None of the setters so far touched the placement, so it is still the default one: the y origin
  // is the height less one, 100 - 1 = 99, and y falls by 1 for each row.
  EXPECT_TRUE(stage->isDefaultGeoCoord());
  EXPECT_DOUBLE_EQ(stage->getGeoCoord()->getY(), 99.0);
  EXPECT_DOUBLE_EQ(stage->getGeoCoord()->getYRes(), -1.0);
  ASSERT_EQ(stage->setGeoCoord(QVIGeoCoord(1, 2, 3, -4, 0, 0, nullptr)), QV_STATUS_SUCCESS);
  EXPECT_FALSE(stage->isDefaultGeoCoord());
  EXPECT_DOUBLE_EQ(stage->getGeoCoord()->getXRes(), 3.0);
}

TEST(Override, MetadataReplacementAndEmptying) {
  auto stage = makePattern(4, 4, gray8());
  // A stage without items has an empty database, not a null pointer, so callers can use the result
  // without a check.
  ASSERT_NE(stage->getMetadata(), nullptr);
  EXPECT_EQ(stage->getMetadata()->getItemCount(), 0u);
  const QVIMetadataDatabase first = databaseWith({"A", "B"});
  ASSERT_EQ(stage->setMetadata(&first), QV_STATUS_SUCCESS);
  EXPECT_EQ(stage->getMetadata()->getItemCount(), 2u);
  // Its own database handed back keeps the items.
  ASSERT_EQ(stage->setMetadata(stage->getMetadata()), QV_STATUS_SUCCESS);
  EXPECT_EQ(stage->getMetadata()->getItemCount(), 2u);
  const QVIMetadataDatabase second = databaseWith({"C"});
  // A second database replaces the first and is not merged into it, so A must be gone.
  ASSERT_EQ(stage->setMetadata(&second), QV_STATUS_SUCCESS);
  EXPECT_FALSE(stage->getMetadata()->hasItem("A"));
  EXPECT_TRUE(stage->getMetadata()->hasItem("C"));
  // Null empties the database but leaves one in place, as the next line goes on to use it.
  ASSERT_EQ(stage->setMetadata(nullptr), QV_STATUS_SUCCESS);
  EXPECT_EQ(stage->getMetadata()->getItemCount(), 0u);
}

TEST(Filter, ForwardsEveryPropertyAndReleasesItsSource) {
  int destroyed = 0;
  auto source = makePattern(123, 45, rgb8(), 0.25, 2.0);
  // The stage reports its destruction through this counter, which the end of the test uses to
  // follow ownership.
  source->destroyed = &destroyed;
  source->fileSize = 777;
  // Not selective and 24 rows differ from a fresh stage's defaults of true and 16, so a filter
  // that answered from its own defaults would fail.
  source->setSelective(false);
  source->setStripHeight(24);
  QVIPixel background(rgb8()), noData(rgb8());
  background.setSampleValuesUint8(3);
  noData.setSampleValuesUint8(4);
  source->setBackgroundPixel(&background);
  source->setNoDataPixel(&noData);
  source->setGeoCoord(QVIGeoCoord(10, 20, 2, -2, 0, 0, nullptr));

  // Held as a raw pointer because the test gives up the reference by hand at the end.
  QVIImageFilter *filter = new QVIImageFilter();
  ASSERT_EQ(filter->initialize(source.get()), QV_STATUS_SUCCESS);
  EXPECT_EQ(filter->getPreviousStage(), source.get());
  EXPECT_EQ(filter->getWidth(), 123u);
  EXPECT_EQ(filter->getHeight(), 45u);
  int32_t w, h;
  EXPECT_EQ(filter->getSizeAtMagnification(0.5, w, h), QV_STATUS_SUCCESS);
  // Sizes are rounded up: 123 * 0.5 = 61.5 gives 62 and 45 * 0.5 = 22.5 gives 23.
  EXPECT_EQ(w, 62);
  EXPECT_EQ(h, 23);
  // Compares addresses, not values: the filter hands out the source's own objects. Such a pointer
  // must not be used after the source replaces the object or is destroyed.
  EXPECT_EQ(filter->getPixelProps(), source->getPixelProps());
  EXPECT_EQ(filter->getBackgroundPixel(), source->getBackgroundPixel());
  EXPECT_EQ(filter->getNoDataPixel(), source->getNoDataPixel());
  EXPECT_EQ(filter->getMinDynamicRange(), source->getMinDynamicRange());
  EXPECT_EQ(filter->getMaxDynamicRange(), source->getMaxDynamicRange());
  EXPECT_EQ(filter->getGeoCoord(), source->getGeoCoord());
  EXPECT_FALSE(filter->isDefaultGeoCoord());
  EXPECT_EQ(filter->getMetadata(), source->getMetadata());
  EXPECT_EQ(filter->getMinMagnification(), 0.25);
  EXPECT_EQ(filter->getMaxMagnification(), 2.0);
  EXPECT_EQ(filter->getFileSize(), 777);
  EXPECT_FALSE(filter->isSelective());
  EXPECT_EQ(filter->getStripHeight(), 24u);
  EXPECT_EQ(filter->estimateSceneCost(QVIScene(0, 0, 100, 100, 1.0)), 29);

  RecordingProgress progress;
  filter->setProgressDelegate(&progress);
  EXPECT_EQ(source->getProgressDelegate(), &progress);
  // Setters on the filter write through to the source. This one also decides the strip count of
  // the read below.
  filter->setStripHeight(8);
  EXPECT_EQ(source->getStripHeight(), 8u);
  filter->setNoDataPixel(nullptr);
  EXPECT_EQ(source->getNoDataPixel(), nullptr);
  filter->setBitsPerSample(5);
  EXPECT_EQ(source->getPixelProps()->getSample(1)->getBitsPerSample(), 5u);
  // Takes the delegate off again, so the read below runs without one.
  filter->setProgressDelegate(nullptr);

  // Reading the filter reads the source through its strip protocol, one link at a time.
  QVIRasterBuffer buffer(rgb8(), 20, 20, nullptr);
  ASSERT_EQ(filter->readScene(QVIScene(3, 4, 20, 20, 1.0), buffer), QV_STATUS_SUCCESS);
  EXPECT_EQ(source->count(StageCall::BEGIN), 1u);
  // 20 rows in strips of 8 are 8 + 8 + 4. With the earlier height of 24 there would be a single
  // decode.
  EXPECT_EQ(source->count(StageCall::DECODE), 3u);
  EXPECT_EQ(readSample(buffer, 0, 0, 1), patternValue(3, 4, 1, 0));

  // Drops the test's reference only. The filter holds its own, so the source lives on until the
  // filter goes, and the filter must not be touched after its release.
  source.reset();
  EXPECT_EQ(destroyed, 0);
  filter->release();
  EXPECT_EQ(destroyed, 1);
}
