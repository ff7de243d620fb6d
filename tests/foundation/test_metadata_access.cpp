/*
 * Checks the layers that turn raw metadata items into typed values and image properties. Free
 * templates and the read and write accessors store and fetch numbers, texts and vectors by tag or
 * name; above them, pixel layouts, value ranges, background pixels, lookup tables and map
 * placements are built from several items. Accessors work on the database they are given, so a
 * change made directly in it is seen through them. Getters check type and shape and answer with a
 * status. Tests therefore write through one layer and read through another, or plant badly shaped
 * items and expect a refusal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "QVIGeoCoord.h"
#include "QVIMetadataCodes.h"
#include "QVIMetadataCompare.h"
#include "QVIMetadataDatabase.h"
#include "QVIMetadataReadAccessor.h"
#include "QVIMetadataTypedAccess.h"
#include "QVIMetadataWriteAccessor.h"
#include "QVIPixel.h"
#include "QVIPixelLookupTable.h"
#include "QVISampleDispatch.h"

using namespace Quovane;

namespace {

const double kNaN = std::nan("");

// Stores an item of whatever type and shape the test asks for, going past the typed setters that
// would give it a regular shape.
void addArray(QVIMetadataDatabase &db, QVIMetadataTag tag, QVIMetadataType type, const void *values,
              std::vector<uint32_t> dims) {
  // The database refuses duplicate names, so an earlier item under this tag has to go first.
  db.removeTag(tag);
  // A fatal assertion returns from the function it stands in, so this helper must return void, and
  // the calling test goes on after a failure.
  ASSERT_EQ(db.addItem(QVIMetadataItem(tag, type, values, static_cast<uint32_t>(dims.size()), dims.data())),
            QV_STATUS_SUCCESS);
}

template <typename T>
void addScalar(QVIMetadataDatabase &db, QVIMetadataTag tag, T value) {
  ASSERT_EQ(setMetadataScalar<T>(db, tag, value), QV_STATUS_SUCCESS);
}

// The reference points into the database and is good only until the item is removed or replaced.
const QVIMetadataItem &itemOf(const QVIMetadataDatabase &db, QVIMetadataTag tag) {
  const QVIMetadataItem *item = nullptr;
  EXPECT_EQ(db.getItemByTag(tag, item), QV_STATUS_SUCCESS) << tag;
  static const uint8_t none = 0;
  static const QVIMetadataItem missing("missing", QVI_METADATA_UINT8, &none);
  return item ? *item : missing;
}

double bandAsDouble(const QVIPixel &pixel, uint16_t band) {
  double value = kNaN;
  // The lambda is called with a zero of the band's own C++ type, and decltype takes the type from
  // it. If it is not called, the result stays NaN, which equals no expected value.
  dispatchSampleType(pixel.getDataType(), [&](auto zero) {
    decltype(zero) v;
    // Copying the bytes avoids assuming that the sample address is aligned for the type.
    std::memcpy(&v, pixel.getSampleValueAddr(band), sizeof v);
    value = static_cast<double>(v);
  });
  return value;
}

// One round trip of a value type through both forms of the free functions.
template <typename T>
void expectTypedRoundTrip(T first, T second) {
  SCOPED_TRACE(metadataTypeName(QVIMetadataTypeOf<T>::value));
  QVIMetadataDatabase db;
  T value{};
  EXPECT_EQ(getMetadataScalar<T>(db, QVI_TAG_TEST_TestScalar, value), QV_STATUS_METADATA_NOT_FOUND);
  ASSERT_EQ(setMetadataScalar<T>(db, QVI_TAG_TEST_TestScalar, first), QV_STATUS_SUCCESS);
  ASSERT_EQ(setMetadataScalar<T>(db, "TEST::TestScalar", second), QV_STATUS_SUCCESS);  // replaces
  // Still one item after a set by tag and a set by name, so both forms reach the same entry.
  EXPECT_EQ(db.getItemCount(), 1u);
  ASSERT_EQ(getMetadataScalar<T>(db, QVI_TAG_TEST_TestScalar, value), QV_STATUS_SUCCESS);
  EXPECT_EQ(value, second);
  ASSERT_EQ(getMetadataScalar<T>(db, "TEST::TestScalar", value), QV_STATUS_SUCCESS);
  EXPECT_EQ(value, second);
  // Another type is refused, whatever its size.
  uint8_t small = 0;
  double wide = 0;
  // The probe is left out for the type under test itself, where the read would rightly succeed.
  if constexpr (!std::is_same_v<T, uint8_t>) {
    EXPECT_EQ(getMetadataScalar<uint8_t>(db, QVI_TAG_TEST_TestScalar, small), QV_STATUS_METADATA_WRONG_TYPE);
  }
  if constexpr (!std::is_same_v<T, double>) {
    EXPECT_EQ(getMetadataScalar<double>(db, QVI_TAG_TEST_TestScalar, wide), QV_STATUS_METADATA_WRONG_TYPE);
  }

  const T values[] = {first, second, first};
  ASSERT_EQ(setMetadataVector<T>(db, QVI_TAG_TEST_TestVector, values, 3), QV_STATUS_SUCCESS);
  const T *back = nullptr;
  uint32_t count = 0;
  ASSERT_EQ(getMetadataVector<T>(db, "TEST::TestVector", back, count), QV_STATUS_SUCCESS);
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(back[1], second);
  // The vector getter must hand out the stored copy, not the caller's array.
  EXPECT_NE(back, values);
}

}  // namespace

// The values include limits of the types, so a conversion on the way would show.
// 18446744073709551615, for instance, does not survive a detour through double.
TEST(MetadataTyped, RoundTripOfEveryNumericType) {
  expectTypedRoundTrip<uint8_t>(1, 255);
  expectTypedRoundTrip<int8_t>(-128, 5);
  expectTypedRoundTrip<uint16_t>(7, 65535);
  expectTypedRoundTrip<int16_t>(-32768, 12);
  expectTypedRoundTrip<uint32_t>(3, 4294967295u);
  expectTypedRoundTrip<int32_t>(std::numeric_limits<int32_t>::min(), 9);
  expectTypedRoundTrip<uint64_t>(1, 18446744073709551615ull);
  expectTypedRoundTrip<int64_t>(std::numeric_limits<int64_t>::min(), -2);
  expectTypedRoundTrip<float>(1.5f, -0.25f);
  expectTypedRoundTrip<double>(-2.25, 1e300);
}

TEST(MetadataTyped, AsciiScalarsThroughTheAccessors) {
  QVIMetadataDatabase db;
  QVIMetadataWriteAccessor writer(db);
  std::string text = "hello";
  ASSERT_EQ(writer.setScalarAscii(QVI_TAG_ASCII_COMMENT, text.c_str()), QV_STATUS_SUCCESS);
  // The caller's text changes after the set; the stored one must not.
  text[0] = 'J';
  const char *back = nullptr;
  ASSERT_EQ(writer.getScalarAscii("ASCII::COMMENT", back), QV_STATUS_SUCCESS);
  EXPECT_STREQ(back, "hello");
  // Setting a value from the item being replaced is safe: the new item is built first.
  ASSERT_EQ(writer.setScalarAscii(QVI_TAG_ASCII_COMMENT, back), QV_STATUS_SUCCESS);
  // The pointer has to be fetched again, because the item it pointed into has just been replaced.
  ASSERT_EQ(writer.getScalarAscii(QVI_TAG_ASCII_COMMENT, back), QV_STATUS_SUCCESS);
  EXPECT_STREQ(back, "hello");
  // A null text and a tag without a name are both answered with a status; no exception reaches the
  // caller.
  EXPECT_EQ(writer.setScalarAscii(QVI_TAG_ASCII_COMMENT, nullptr), QV_STATUS_NULL_ARGUMENT);
  EXPECT_EQ(writer.setScalarAscii(static_cast<QVIMetadataTag>(136), "x"), QV_STATUS_NULL_ARGUMENT);
  double d = 0;
  // The answer is a wrong type and not a missing item, so the stored text survived the two refused
  // calls.
  EXPECT_EQ(writer.getScalarFloat64(QVI_TAG_ASCII_COMMENT, d), QV_STATUS_METADATA_WRONG_TYPE);
}

TEST(MetadataTyped, VectorSetterMayReuseTheValuesOfTheItemItReplaces) {
  QVIMetadataDatabase db;
  QVIMetadataWriteAccessor writer(db);
  const double start[] = {1, 2, 3, 4};
  ASSERT_EQ(writer.setVectorFloat64("X", start, 4), QV_STATUS_SUCCESS);
  const double *values = nullptr;
  uint32_t count = 0;
  ASSERT_EQ(writer.getVectorFloat64("X", values, count), QV_STATUS_SUCCESS);
  // The source lies inside the item being replaced: values + 1 covers 2 and 3. Removing the old
  // item before the new one is built would read freed memory.
  ASSERT_EQ(writer.setVectorFloat64("X", values + 1, 2), QV_STATUS_SUCCESS);
  // After the replacement the old pointer is stale, so pointer and count are fetched anew.
  ASSERT_EQ(writer.getVectorFloat64("X", values, count), QV_STATUS_SUCCESS);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(values[0], 2.0);
  EXPECT_EQ(values[1], 3.0);
}

// Items a file can give any shape: getters answer a status and never read what is not there.
TEST(MetadataTyped, HostileShapes) {
  QVIMetadataDatabase db;
  const uint32_t values[] = {10, 20};
  // Four shapes follow under scalar tags: an empty vector, two values, no dimensions at all, and a
  // 1 by 2 array.
  addArray(db, QVI_TAG_IMAGE_WIDTH, QVI_METADATA_UINT32, values, {0});
  addArray(db, QVI_TAG_IMAGE_HEIGHT, QVI_METADATA_UINT32, values, {2});
  addArray(db, QVI_TAG_IMAGE_COMPRESSION_NLEV, QVI_METADATA_UINT32, values, {});
  addArray(db, QVI_TAG_IMAGE_COMPRESSION_BLOCK_SIZE, QVI_METADATA_UINT32, values, {1, 2});
  const int32_t version[] = {1};
  addArray(db, QVI_TAG_IMAGE_COMPRESSION_VERSION, QVI_METADATA_SINT32, version, {1});
  const QVIMetadataReadAccessor reader(db);
  uint32_t v = 0;
  // An empty vector has no first value to give, so the scalar getter must refuse it.
  EXPECT_EQ(reader.getScalarUint32(QVI_TAG_IMAGE_WIDTH, v), QV_STATUS_METADATA_WRONG_SHAPE);
  EXPECT_EQ(reader.getScalarUint32(QVI_TAG_IMAGE_HEIGHT, v), QV_STATUS_SUCCESS);  // first of two values
  EXPECT_EQ(v, 10u);
  EXPECT_EQ(reader.getCompressionLevels(v), QV_STATUS_SUCCESS);  // no dimensions: one value
  EXPECT_EQ(v, 10u);
  const uint32_t *vector = nullptr;
  uint32_t count = 99;
  // Two dimensions are not a vector even if one of them is 1. The refusal leaves the pointer null
  // and the count at 99.
  EXPECT_EQ(reader.getVectorUint32(QVI_TAG_IMAGE_COMPRESSION_BLOCK_SIZE, vector, count), QV_STATUS_METADATA_NOT_VECTOR);
  EXPECT_EQ(vector, nullptr);
  EXPECT_EQ(count, 99u);
  const int32_t *three = nullptr;
  // The getter hands out a bare pointer without a count, so it must insist on three values before
  // callers may index up to 2.
  EXPECT_EQ(reader.getCompressionVersion(three), QV_STATUS_METADATA_WRONG_SHAPE);
  uint32_t width = 0, height = 0;
  // Height can be read, but the empty width makes the whole call fail.
  EXPECT_EQ(reader.getDimensions(width, height), QV_STATUS_METADATA_WRONG_SHAPE);
}

TEST(MetadataItemPairs, EachSetterWritesItsTagTypeAndShape) {
  QVIMetadataDatabase db;
  QVIMetadataWriteAccessor w(db);
  // The setters run while the rows are being initialised, in order from top to bottom, so the
  // database is complete before the loop starts.
  struct Row {
    QVStatusCode status;
    QVIMetadataTag tag;
    QVIMetadataType type;
    uint32_t count;
  } rows[] = {
      {w.setProjectedCsTypeKey(32611), QVI_TAG_GEO_ProjectedCSTypeGeoKey, QVI_METADATA_UINT16, 1},
      {w.setHorizontalDatum(6326), QVI_TAG_GEO_HORIZONTAL_DATUM, QVI_METADATA_UINT16, 1},
      {w.setHorizontalUnits(9001), QVI_TAG_IMAGE_HORIZONTAL_UNITS, QVI_METADATA_UINT16, 1},
      {w.setZResolution(0.5), QVI_TAG_IMAGE_Z_RESOLUTION, QVI_METADATA_FLOAT64, 1},
      {w.setComment("c"), QVI_TAG_ASCII_COMMENT, QVI_METADATA_ASCII, 1},
      {w.setDimensions(640, 480), QVI_TAG_IMAGE_HEIGHT, QVI_METADATA_UINT32, 1},
      {w.setInputFormat("f"), QVI_TAG_IMAGE_INPUT_FORMAT, QVI_METADATA_ASCII, 1},
      {w.setInputName("n"), QVI_TAG_IMAGE_INPUT_NAME, QVI_METADATA_ASCII, 1},
      {w.setInputFileSize(1e9), QVI_TAG_IMAGE_INPUT_FILE_SIZE, QVI_METADATA_FLOAT64, 1},
      {w.setCompressionVersion(1, 2, 3), QVI_TAG_IMAGE_COMPRESSION_VERSION, QVI_METADATA_SINT32, 3},
      {w.setCreationDate("d"), QVI_TAG_IMAGE_CREATION_DATE, QVI_METADATA_ASCII, 1},
      {w.setTargetCompressionRatio(20), QVI_TAG_IMAGE_TARGET_COMPRESSION_RATIO, QVI_METADATA_FLOAT32, 1},
      {w.setCompressionLevels(5), QVI_TAG_IMAGE_COMPRESSION_NLEV, QVI_METADATA_UINT32, 1},
      {w.setCompressionWeight(1), QVI_TAG_IMAGE_COMPRESSION_WEIGHT, QVI_METADATA_FLOAT32, 1},
      {w.setCompressionKWeight(2), QVI_TAG_IMAGE_COMPRESSION_KWEIGHT, QVI_METADATA_FLOAT32, 1},
      {w.setCompressionGamma(3), QVI_TAG_IMAGE_COMPRESSION_GAMMA, QVI_METADATA_FLOAT32, 1},
      {w.setCompressionBlockSize(64), QVI_TAG_IMAGE_COMPRESSION_BLOCK_SIZE, QVI_METADATA_UINT32, 1},
      {w.setNoDither(), QVI_TAG_IMAGE_NO_DITHER, QVI_METADATA_UINT8, 1},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.tag);
    EXPECT_EQ(r.status, QV_STATUS_SUCCESS);
    const QVIMetadataItem &item = itemOf(db, r.tag);
    EXPECT_EQ(item.getDataType(), r.type);
    // Scalars are stored as one dimension of length 1, not as an item without dimensions.
    ASSERT_EQ(item.getNumDims(), 1u);
    EXPECT_EQ(item.getDims()[0], r.count);
  }
  const QVIMetadataReadAccessor reader(db);
  uint16_t key = 0;
  uint32_t width = 0, height = 0;
  const int32_t *version = nullptr;
  float gamma = 0;
  // The stored value is 0, so starting from 9 shows that the getter really wrote it.
  uint8_t noDither = 9;
  const char *name = nullptr;
  EXPECT_EQ(reader.getProjectedCsTypeKey(key), QV_STATUS_SUCCESS);
  EXPECT_EQ(key, 32611);
  // The table looks only at the height tag; the width written by the same setter is checked here.
  EXPECT_EQ(reader.getDimensions(width, height), QV_STATUS_SUCCESS);
  EXPECT_EQ(width, 640u);
  EXPECT_EQ(height, 480u);
  EXPECT_EQ(reader.getCompressionVersion(version), QV_STATUS_SUCCESS);
  EXPECT_EQ(version[2], 3);
  EXPECT_EQ(reader.getCompressionGamma(gamma), QV_STATUS_SUCCESS);
  EXPECT_EQ(gamma, 3.0f);
  EXPECT_EQ(reader.getNoDither(noDither), QV_STATUS_SUCCESS);
  EXPECT_EQ(noDither, 0);
  EXPECT_EQ(reader.getInputName(name), QV_STATUS_SUCCESS);
  EXPECT_STREQ(name, "n");
}

TEST(MetadataCodes, EveryListedCodeRoundTrips) {
  // Codes that are not listed are skipped. A listed code must come back as itself, which rules out
  // two codes for one enumerator.
  for (uint32_t code = 0; code < 20; ++code) {
    QVIColorSpace space = QVI_COLORSPACE_INVALID;
    uint32_t back = 99;
    if (colorSpaceFromSchemeCode(code, space)) {
      EXPECT_TRUE(schemeCodeFromColorSpace(space, back));
      EXPECT_EQ(back, code);
    }
    QVISampleType type = QVI_SAMPLE_INVALID;
    if (sampleTypeFromDataTypeCode(code, type)) {
      EXPECT_TRUE(dataTypeCodeFromSampleType(type, back));
      EXPECT_EQ(back, code);
    }
  }
  uint32_t code = 0;
  // The mapping is not complete in this direction: CMY has no scheme code, and the function says
  // so by returning false.
  EXPECT_FALSE(schemeCodeFromColorSpace(QVI_COLORSPACE_CMY, code));
  EXPECT_EQ(sampleToMetadataType(QVI_SAMPLE_FLOAT32), QVI_METADATA_FLOAT32);
  EXPECT_EQ(sampleToMetadataType(QVI_SAMPLE_UINT64), QVI_METADATA_UINT64);
  EXPECT_EQ(metadataToSampleType(QVI_METADATA_SINT64), QVI_SAMPLE_SINT64);
  EXPECT_EQ(metadataToSampleType(QVI_METADATA_ASCII), QVI_SAMPLE_INVALID);
  for (int32_t t = 0; t <= 12; ++t) {
    const auto type = static_cast<QVISampleType>(t);
    // 0 marks a sample type without a metadata type; there is nothing to map back.
    if (sampleToMetadataType(type) != 0) {
      EXPECT_EQ(metadataToSampleType(sampleToMetadataType(type)), type);
    }
  }
}

TEST(MetadataImageAccessors, PixelPropsTable) {
  // Colour scheme and data type are applied independently. In the fourth row the RGB scheme does
  // not fit one band and is ignored, yet the data type still becomes uint32.
  struct Row {
    const char *label;
    uint32_t scheme, dataType;
    uint16_t bands;
    QVIColorSpace space;
    QVISampleType type;
  } rows[] = {
      {"grey uint16", 3, 2, 1, QVI_COLORSPACE_GRAYSCALE, QVI_SAMPLE_UINT16},
      {"unlisted scheme keeps the colour space", 7, 16, 1, QVI_COLORSPACE_MULTIBAND, QVI_SAMPLE_FLOAT64},
      {"rgb", 0, 0, 3, QVI_COLORSPACE_RGB, QVI_SAMPLE_UINT8},
      {"rgb on one band is ignored", 0, 14, 1, QVI_COLORSPACE_MULTIBAND, QVI_SAMPLE_UINT32},
      {"multiband on any count", 10, 11, 7, QVI_COLORSPACE_MULTIBAND, QVI_SAMPLE_SINT16},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    QVIMetadataDatabase db;
    addScalar<uint32_t>(db, QVI_TAG_IMAGE_COLOR_SCHEME, r.scheme);
    addScalar<uint32_t>(db, QVI_TAG_IMAGE_DATA_TYPE, r.dataType);
    // The pixel brings its band count and the getter keeps it; the count decides whether a stored
    // scheme can be used.
    QVIPixel pixel(QVI_COLORSPACE_MULTIBAND, r.bands, QVI_SAMPLE_UINT8);
    ASSERT_EQ(QVIMetadataReadAccessor(db).getPixelProps(pixel), QV_STATUS_SUCCESS);
    EXPECT_EQ(pixel.getColorSpace(), r.space);
    EXPECT_EQ(pixel.getDataType(), r.type);
    EXPECT_EQ(pixel.getNumBands(), r.bands);
  }
  QVIMetadataDatabase wrong;
  // The value would be valid, but it is stored as uint16 where the getter expects uint32.
  addScalar<uint16_t>(wrong, QVI_TAG_IMAGE_COLOR_SCHEME, 3);
  QVIPixel pixel(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT8);
  EXPECT_EQ(QVIMetadataReadAccessor(wrong).getPixelProps(pixel), QV_STATUS_METADATA_WRONG_TYPE);
}

TEST(MetadataImageAccessors, PixelPropsWriteAndReadBack) {
  const QVIColorSpace spaces[] = {QVI_COLORSPACE_RGB, QVI_COLORSPACE_CMYK_ALPHA2, QVI_COLORSPACE_GRAYSCALE_ALPHA};
  const QVISampleType types[] = {QVI_SAMPLE_UINT8,  QVI_SAMPLE_SINT8,  QVI_SAMPLE_UINT16,  QVI_SAMPLE_SINT16,
                                 QVI_SAMPLE_UINT32, QVI_SAMPLE_SINT32, QVI_SAMPLE_FLOAT32, QVI_SAMPLE_FLOAT64,
                                 QVI_SAMPLE_UINT64, QVI_SAMPLE_SINT64};
  for (QVIColorSpace space : spaces)
    for (QVISampleType type : types) {
      const QVIPixel written(space, colorSpaceNumBands(space), type);
      QVIMetadataDatabase db;
      ASSERT_EQ(QVIMetadataWriteAccessor(db).setPixelProps(written, false), QV_STATUS_SUCCESS);
      // Starts with the right band count but a neutral colour space and type, so equality shows
      // that both were read from the metadata.
      QVIPixel read(QVI_COLORSPACE_MULTIBAND, written.getNumBands(), QVI_SAMPLE_UINT8);
      ASSERT_EQ(QVIMetadataReadAccessor(db).getPixelProps(read), QV_STATUS_SUCCESS);
      EXPECT_EQ(read, written) << space << " " << type;
    }
}

TEST(MetadataImageAccessors, BitsPerSampleTable) {
  // The depth is the base-2 logarithm of the window: 256 gives 8 and 1 gives 0. A window of 0 or
  // one of enormous size gives 32, and NaN gives 0, so odd input still yields a bounded number.
  struct Row {
    double window;
    uint32_t bits;
  } rows[] = {{256, 8}, {65536, 16}, {2, 1}, {1, 0}, {0, 32}, {1e300, 32}, {-1e300, 32}, {kNaN, 0}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.window);
    QVIMetadataDatabase db;
    addScalar<double>(db, QVI_TAG_IMAGE_DYNAMIC_RANGE_WINDOW, r.window);
    addScalar<double>(db, QVI_TAG_IMAGE_DYNAMIC_RANGE_LEVEL, 0.0);
    uint32_t bits = 99;
    // No depth is stored here, so it has to come from the window even for an integer type.
    ASSERT_EQ(QVIMetadataReadAccessor(db).readBitsPerSample(QVI_SAMPLE_UINT16, bits), QV_STATUS_SUCCESS);
    EXPECT_EQ(bits, r.bits);
  }
  QVIMetadataDatabase db;
  // A window of 1024 means 10 bits while the stored depth is 12, so the results below tell which
  // source was used.
  addScalar<double>(db, QVI_TAG_IMAGE_DYNAMIC_RANGE_WINDOW, 1024.0);
  addScalar<double>(db, QVI_TAG_IMAGE_DYNAMIC_RANGE_LEVEL, 0.0);
  addScalar<uint16_t>(db, QVI_TAG_IMAGE_BITS_PER_SAMPLE, 12);
  const QVIMetadataReadAccessor reader(db);
  uint32_t bits = 0;
  EXPECT_EQ(reader.readBitsPerSample(QVI_SAMPLE_UINT16, bits), QV_STATUS_SUCCESS);
  EXPECT_EQ(bits, 12u);
  // Float32 images take their depth from the window even when the bits are stored.
  EXPECT_EQ(reader.readBitsPerSample(QVI_SAMPLE_FLOAT32, bits), QV_STATUS_SUCCESS);
  EXPECT_EQ(bits, 10u);
  QVIPixel pixel(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT16);
  ASSERT_EQ(reader.getPixelProps(pixel), QV_STATUS_SUCCESS);
  // Reading the pixel properties also passes the stored depth on to the samples.
  EXPECT_EQ(pixel.getSample(0)->getBitsPerSample(), 12u);

  QVIMetadataDatabase empty;
  EXPECT_EQ(QVIMetadataReadAccessor(empty).getBitsPerSample(QVI_SAMPLE_SINT16, bits), QV_STATUS_SUCCESS);
  // With nothing stored, the depth is the full width of the type, 16 bits for sint16.
  EXPECT_EQ(bits, 16u);
}

TEST(MetadataImageAccessors, SetBitsPerSampleWritesOnlyWhatDiffers) {
  QVIPixel pixel(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT16);
  QVIMetadataDatabase db;
  QVIMetadataWriteAccessor writer(db);
  // The sample has the default depth of its type, so nothing is written unless the flag asks for
  // it. A reader that finds no item falls back to the same default.
  ASSERT_EQ(writer.setBitsPerSample(pixel, false), QV_STATUS_SUCCESS);
  EXPECT_FALSE(db.hasTag(QVI_TAG_IMAGE_BITS_PER_SAMPLE));
  ASSERT_EQ(writer.setBitsPerSample(pixel, true), QV_STATUS_SUCCESS);
  uint16_t bits = 0;
  ASSERT_EQ(writer.getScalarUint16(QVI_TAG_IMAGE_BITS_PER_SAMPLE, bits), QV_STATUS_SUCCESS);
  EXPECT_EQ(bits, 16);
  pixel.getSample(0)->setBitsPerSample(12);
  // A new database is needed, because the first already holds a depth from the forced write.
  QVIMetadataDatabase fresh;
  // 12 differs from the default of 16, so it is written without the flag.
  ASSERT_EQ(QVIMetadataWriteAccessor(fresh).setBitsPerSample(pixel, false), QV_STATUS_SUCCESS);
  ASSERT_EQ(getMetadataScalar<uint16_t>(fresh, QVI_TAG_IMAGE_BITS_PER_SAMPLE, bits), QV_STATUS_SUCCESS);
  EXPECT_EQ(bits, 12);
}

TEST(MetadataImageAccessors, DynamicRange) {
  QVIMetadataDatabase db;
  QVIMetadataWriteAccessor writer(db);
  ASSERT_EQ(writer.setDynamicRangeBounds(0, 255), QV_STATUS_SUCCESS);
  double window = 0, level = 0, min = -1, max = -1;
  ASSERT_EQ(writer.getScalarFloat64(QVI_TAG_IMAGE_DYNAMIC_RANGE_WINDOW, window), QV_STATUS_SUCCESS);
  ASSERT_EQ(writer.getScalarFloat64(QVI_TAG_IMAGE_DYNAMIC_RANGE_LEVEL, level), QV_STATUS_SUCCESS);
  // The window counts both ends, 255 - 0 + 1 = 256, and the level is the middle, (0 + 255) / 2 =
  // 127.5. Reading undoes this: 127.5 - 255 / 2 = 0 and 127.5 + 255 / 2 = 255.
  EXPECT_EQ(window, 256.0);
  EXPECT_EQ(level, 127.5);
  ASSERT_EQ(writer.getDynamicRangeBounds(min, max), QV_STATUS_SUCCESS);
  EXPECT_EQ(min, 0.0);
  EXPECT_EQ(max, 255.0);

  QVIPixel low(QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_SINT16);
  QVIPixel high(QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_SINT16);
  const int16_t lows[] = {5, -7, 9};
  const int16_t highs[] = {100, 300, 200};
  low.setSampleValuesSint16(lows);
  high.setSampleValuesSint16(highs);
  ASSERT_EQ(writer.setDynamicRange(low, high), QV_STATUS_SUCCESS);
  ASSERT_EQ(writer.getDynamicRangeBounds(min, max), QV_STATUS_SUCCESS);
  // One range is kept for all bands: the smallest of the low values, -7, and the largest of the
  // high values, 300.
  EXPECT_EQ(min, -7.0);
  EXPECT_EQ(max, 300.0);
  ASSERT_EQ(writer.getDynamicRange(low, high), QV_STATUS_SUCCESS);
  // Reading fills the bands with the common range, so band 2 of low is now -7 where it was 9.
  EXPECT_EQ(low.getSampleValueSint16(2), -7);
  EXPECT_EQ(high.getSampleValueSint16(0), 300);

  // Bounds outside a band's type are held at its range; truncation goes toward zero.
  struct Row {
    // For -1.9 and 2.9 the window is 5.8 and the level 0.5. Reading gives the bounds back, and for
    // sint16 they become -1 and 2, not -2 and 3.
    double min, max;
    QVISampleType type;
    double expectMin, expectMax;
  } rows[] = {
      {-1e300, 1e300, QVI_SAMPLE_UINT8, 0, 255},
      {-1e300, 1e300, QVI_SAMPLE_SINT32, -2147483648.0, 2147483647.0},
      {-1.9, 2.9, QVI_SAMPLE_SINT16, -1, 2},
      {0.5, 1e30, QVI_SAMPLE_UINT64, 0, 18446744073709551615.0},
      {-1e300, 1e300, QVI_SAMPLE_FLOAT32, -3.4028234663852886e38, 3.4028234663852886e38},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.type);
    ASSERT_EQ(writer.setDynamicRangeBounds(r.min, r.max), QV_STATUS_SUCCESS);
    QVIPixel a(QVI_COLORSPACE_GRAYSCALE, 1, r.type), b(QVI_COLORSPACE_GRAYSCALE, 1, r.type);
    ASSERT_EQ(writer.getDynamicRange(a, b), QV_STATUS_SUCCESS);
    // The exact comparison also works for uint64: its largest value becomes 2^64 as a double, and
    // so does the literal in the table.
    EXPECT_EQ(bandAsDouble(a, 0), r.expectMin);
    EXPECT_EQ(bandAsDouble(b, 0), r.expectMax);
  }

  ASSERT_EQ(writer.setScalarFloat64(QVI_TAG_IMAGE_DYNAMIC_RANGE_WINDOW, kNaN), QV_STATUS_SUCCESS);
  // A NaN window is treated like an absent range, so callers do not receive NaN bounds.
  EXPECT_EQ(writer.getDynamicRangeBounds(min, max), QV_STATUS_METADATA_NOT_FOUND);
  const QVISample odd(QVI_COLOR_GRAY, QVI_SAMPLE_OTHER64, nullptr);
  const QVIPixel other(&odd, 1, QVI_COLORSPACE_GRAYSCALE);
  EXPECT_EQ(writer.setDynamicRange(other, other), QV_STATUS_UNSUPPORTED_DATATYPE);
}

TEST(MetadataImageAccessors, BackgroundAndNoDataRouting) {
  QVIMetadataDatabase db;
  QVIMetadataWriteAccessor writer(db);
  QVIPixel grey8(QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_UINT8);
  const uint8_t rgb[] = {1, 2, 3};
  grey8.setSampleValuesUint8(rgb);
  ASSERT_EQ(writer.setBackgroundPixel(grey8), QV_STATUS_SUCCESS);
  // The uint8 background goes under the no-data tag and the default-value tag stays free; the
  // uint16 background below goes the other way.
  EXPECT_TRUE(db.hasTag(QVI_TAG_IMAGE_NO_DATA_VALUE));
  EXPECT_FALSE(db.hasTag(QVI_TAG_IMAGE_DEFAULT_DATA_VALUE));
  QVIPixel back(QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_UINT8);
  ASSERT_EQ(writer.getBackgroundPixel(back), QV_STATUS_SUCCESS);
  EXPECT_EQ(back, grey8);

  QVIPixel wide(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT16);
  wide.setSampleValuesUint16(uint16_t{4000});
  ASSERT_EQ(writer.setBackgroundPixel(wide), QV_STATUS_SUCCESS);
  EXPECT_EQ(itemOf(db, QVI_TAG_IMAGE_DEFAULT_DATA_VALUE).getDataType(), QVI_METADATA_UINT16);
  // Once a default value exists it serves every data type, uint8 pixels included.
  QVIPixel narrow(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT8);
  // The three uint8 values are still stored under the no-data tag, but they are not tried as a
  // fallback: the uint16 default value is chosen first and does not fit this pixel.
  EXPECT_EQ(writer.getBackgroundPixel(narrow), QV_STATUS_METADATA_WRONG_SHAPE);
  QVIPixel wideBack(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT16);
  ASSERT_EQ(writer.getBackgroundPixel(wideBack), QV_STATUS_SUCCESS);
  EXPECT_EQ(wideBack.getSampleValueUint16(0), 4000);

  QVIPixel noData(QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_FLOAT32);
  // A single value fills all bands; band 2 is checked below.
  noData.setSampleValuesFloat32(-9999.0f);
  // Despite the names, setNoDataPixel stores under the transparent-value tag and not under the
  // no-data tag, which holds the background. The direct read below relies on this.
  ASSERT_EQ(writer.setNoDataPixel(noData), QV_STATUS_SUCCESS);
  QVIPixel noDataBack(QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_FLOAT32);
  ASSERT_EQ(writer.getNoDataPixel(noDataBack), QV_STATUS_SUCCESS);
  EXPECT_EQ(noDataBack, noData);

  // More bands than values: only the first bands are read.
  QVIPixel five(QVI_COLORSPACE_MULTIBAND, 5, QVI_SAMPLE_FLOAT32);
  ASSERT_EQ(writer.readPixelValues(QVI_TAG_IMAGE_TRANSPARENT_DATA_VALUE, five), QV_STATUS_SUCCESS);
  EXPECT_EQ(five.getSampleValueFloat32(2), -9999.0f);
  // The item has three values, so bands 3 and 4 keep the zeros they were created with.
  EXPECT_EQ(five.getSampleValueFloat32(3), 0.0f);

  // One metadata item has one type for all its values, so bands of different types cannot be
  // stored together.
  const QVISample mixed[] = {QVISample(QVI_COLOR_GRAY, QVI_SAMPLE_UINT8, nullptr),
                             QVISample(QVI_COLOR_ALPHA, QVI_SAMPLE_UINT16, nullptr)};
  EXPECT_EQ(writer.setNoDataPixel(QVIPixel(mixed, 2, QVI_COLORSPACE_GRAYSCALE_ALPHA)), QV_STATUS_UNSUPPORTED_DATATYPE);
}

TEST(MetadataImageAccessors, PixelValuesOfTheWrongShapeAreRefused) {
  QVIMetadataDatabase db;
  const uint8_t bytes[] = {1, 2, 3, 4};
  // Two uint8 values fit the pixel below neither in type nor in count.
  addArray(db, QVI_TAG_IMAGE_NO_DATA_VALUE, QVI_METADATA_UINT8, bytes, {2});
  addArray(db, QVI_TAG_IMAGE_TRANSPARENT_DATA_VALUE, QVI_METADATA_UINT8, bytes, {2, 2});
  // ASCII elements are pointers, on 64-bit platforms as wide as a float64 band. A check of sizes
  // alone would copy an address into the pixel, so the type must be checked as well.
  const char *texts[] = {"a", "b"};
  addArray(db, QVI_TAG_IMAGE_DEFAULT_DATA_VALUE, QVI_METADATA_ASCII, texts, {2});
  const QVIMetadataReadAccessor reader(db);
  QVIPixel wide(QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_UINT16);
  EXPECT_EQ(reader.readPixelValues(QVI_TAG_IMAGE_NO_DATA_VALUE, wide), QV_STATUS_METADATA_WRONG_SHAPE);
  // This getter reads the transparent-value tag, where the 2 by 2 item lies, hence a different
  // status from the line above.
  EXPECT_EQ(reader.getNoDataPixel(wide), QV_STATUS_METADATA_NOT_VECTOR);
  QVIPixel eight(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_FLOAT64);
  EXPECT_EQ(reader.readPixelValues(QVI_TAG_IMAGE_DEFAULT_DATA_VALUE, eight), QV_STATUS_METADATA_WRONG_TYPE);
  EXPECT_EQ(reader.readPixelValues(QVI_TAG_IMAGE_INPUT_LUT, eight), QV_STATUS_METADATA_NOT_FOUND);
}

TEST(MetadataImageAccessors, LookupTable) {
  const QVIPixel rgb(QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_UINT8);
  QVIPixelLookupTable table(rgb, 4);
  // 4 entries of 3 bands at one byte each.
  std::vector<unsigned char> bytes(12);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 3);
  table.setTable(bytes.data());
  QVIMetadataDatabase db;
  QVIMetadataWriteAccessor writer(db);
  ASSERT_EQ(writer.setLookupTable(table), QV_STATUS_SUCCESS);
  // The table is stored with two dimensions, the band count first and then the number of entries.
  EXPECT_EQ(itemOf(db, QVI_TAG_IMAGE_INPUT_LUT).getNumDims(), 2u);
  QVIPixelLookupTable *back = nullptr;
  ASSERT_EQ(writer.getLookupTable(rgb, back), QV_STATUS_SUCCESS);
  // The getter allocates the table and the caller owns it, so it goes into a smart pointer before
  // any assertion can leave the test.
  std::unique_ptr<QVIPixelLookupTable> owned(back);
  ASSERT_TRUE(owned);
  EXPECT_EQ(owned->getNumEntries(), 4u);
  EXPECT_EQ(owned->getColorSpace(), QVI_COLORSPACE_RGB);
  EXPECT_EQ(std::memcmp(owned->getTable(), bytes.data(), bytes.size()), 0);

  // The setter refuses uint16 entries and a table with one band. The getter is wider: it accepts
  // uint16 tables and other band counts, as the rows below show.
  EXPECT_EQ(writer.setLookupTable(QVIPixelLookupTable(QVIPixel(QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_UINT16), 4)),
            QV_STATUS_BAD_LUT_PIXEL);
  EXPECT_EQ(writer.setLookupTable(QVIPixelLookupTable(QVIPixel(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT8), 4)),
            QV_STATUS_BAD_LUT_PIXEL);

  // The table's colour space follows its band count when that differs from the pixel's.
  struct Row {
    // The pixel used for reading has two bands, so only the last row keeps its colour space; the
    // other rows take theirs from the band count.
    uint32_t bands;
    QVIColorSpace space;
  } rows[] = {{1, QVI_COLORSPACE_GRAYSCALE},
              {3, QVI_COLORSPACE_RGB},
              {4, QVI_COLORSPACE_CMYK},
              {5, QVI_COLORSPACE_MULTIBAND},
              {2, QVI_COLORSPACE_GRAYSCALE_ALPHA}};
  const QVIPixel greyAlpha(QVI_COLORSPACE_GRAYSCALE_ALPHA, 2, QVI_SAMPLE_UINT16);
  for (const Row &r : rows) {
    QVIMetadataDatabase lut;
    // Two entries for each band; the values themselves do not matter here.
    const std::vector<uint16_t> values(r.bands * 2, 7);
    addArray(lut, QVI_TAG_IMAGE_INPUT_LUT, QVI_METADATA_UINT16, values.data(), {r.bands, 2});
    QVIPixelLookupTable *made = nullptr;
    ASSERT_EQ(QVIMetadataReadAccessor(lut).getLookupTable(greyAlpha, made), QV_STATUS_SUCCESS);
    std::unique_ptr<QVIPixelLookupTable> hold(made);
    EXPECT_EQ(made->getColorSpace(), r.space) << r.bands;
    EXPECT_EQ(made->getNumBands(), r.bands);
  }

  QVIMetadataDatabase none;
  // Not null at first and not dereferenced, so the null below shows that the getter wrote it.
  QVIPixelLookupTable *absent = reinterpret_cast<QVIPixelLookupTable *>(&none);
  // A missing table is a success with a null pointer, so callers must check the pointer as well as
  // the status.
  EXPECT_EQ(QVIMetadataReadAccessor(none).getLookupTable(rgb, absent), QV_STATUS_SUCCESS);
  EXPECT_EQ(absent, nullptr);

  QVIMetadataDatabase flat;
  // The 12 bytes are the same as before, but with one dimension the band count cannot be told.
  addArray(flat, QVI_TAG_IMAGE_INPUT_LUT, QVI_METADATA_UINT8, bytes.data(), {12});
  EXPECT_EQ(QVIMetadataReadAccessor(flat).getLookupTable(rgb, absent), QV_STATUS_METADATA_WRONG_SHAPE);
  QVIMetadataDatabase typed;
  addArray(typed, QVI_TAG_IMAGE_INPUT_LUT, QVI_METADATA_SINT8, bytes.data(), {3, 4});
  // An unsuitable value type is reported as a wrong shape here, not as a wrong type.
  EXPECT_EQ(QVIMetadataReadAccessor(typed).getLookupTable(rgb, absent), QV_STATUS_METADATA_WRONG_SHAPE);
  QVIMetadataDatabase noBands;
  // A band count of 0 is refused although the number of entries looks valid.
  addArray(noBands, QVI_TAG_IMAGE_INPUT_LUT, QVI_METADATA_UINT8, bytes.data(), {0, 4});
  EXPECT_EQ(QVIMetadataReadAccessor(noBands).getLookupTable(rgb, absent), QV_STATUS_METADATA_WRONG_SHAPE);
}

TEST(MetadataImageAccessors, GeoCoordRoundTripAndRules) {
  QVIMetadataDatabase db;
  QVIMetadataWriteAccessor writer(db);
  const QVIGeoCoord written(100, 200, 2, -2, 0, 0, nullptr);
  ASSERT_EQ(written.writeToMetadata(db), QV_STATUS_SUCCESS);
  double stored = 0;
  ASSERT_EQ(writer.getScalarFloat64(QVI_TAG_IMAGE_Y_RESOLUTION, stored), QV_STATUS_SUCCESS);
  // The y resolution of -2 is stored without its sign, and reading makes it negative again.
  EXPECT_EQ(stored, 2.0);
  // Rotations of 0 and a null WKT are left out, and a reader takes their absence for the same
  // values.
  EXPECT_FALSE(db.hasTag(QVI_TAG_IMAGE_X_ROTATION));
  EXPECT_FALSE(db.hasTag(QVI_TAG_IMAGE_WKT));
  QVIGeoCoord read;
  bool found = false;
  ASSERT_EQ(read.readFromMetadata(db, found), QV_STATUS_SUCCESS);
  EXPECT_TRUE(found);
  EXPECT_EQ(read, written);

  // Only one rotation present: both read as 0.
  ASSERT_EQ(writer.setScalarFloat64(QVI_TAG_IMAGE_X_ROTATION, 0.5), QV_STATUS_SUCCESS);
  ASSERT_EQ(writer.getGeoCoord(read), QV_STATUS_SUCCESS);
  EXPECT_EQ(read.getXRot(), 0.0);

  // NaN is not 0, so the rotations are written. The result is then checked with isnan, since
  // comparing the placements would fail on NaN.
  const QVIGeoCoord rotated(1, 2, 3, -4, kNaN, 0, "LOCAL_CS[\"x\"]");
  ASSERT_EQ(writer.setGeoCoord(rotated), QV_STATUS_SUCCESS);
  ASSERT_EQ(writer.getGeoCoord(read), QV_STATUS_SUCCESS);
  EXPECT_TRUE(std::isnan(read.getXRot()));
  EXPECT_STREQ(read.getWKT(), "LOCAL_CS[\"x\"]");

  // A stored 0 resolution reads as 1 and -1; a negative x resolution stays negative.
  ASSERT_EQ(writer.setScalarFloat64(QVI_TAG_IMAGE_X_RESOLUTION, 0.0), QV_STATUS_SUCCESS);
  ASSERT_EQ(writer.setScalarFloat64(QVI_TAG_IMAGE_Y_RESOLUTION, 0.0), QV_STATUS_SUCCESS);
  ASSERT_EQ(writer.getGeoCoord(read), QV_STATUS_SUCCESS);
  EXPECT_EQ(read.getXRes(), 1.0);
  // Zero resolutions would leave a placement without rotation impossible to invert, so reading
  // replaces them with usable defaults.
  EXPECT_EQ(read.getYRes(), -1.0);
  ASSERT_EQ(writer.setScalarFloat64(QVI_TAG_IMAGE_X_RESOLUTION, -5.0), QV_STATUS_SUCCESS);
  ASSERT_EQ(writer.setScalarFloat64(QVI_TAG_IMAGE_Y_RESOLUTION, -6.0), QV_STATUS_SUCCESS);
  ASSERT_EQ(writer.getGeoCoord(read), QV_STATUS_SUCCESS);
  EXPECT_EQ(read.getXRes(), -5.0);
  // A y resolution stored as -6 stays -6 and one stored as 2 reads as -2: the sign is forced to
  // negative, not flipped.
  EXPECT_EQ(read.getYRes(), -6.0);

  // Each row damages one part of valid metadata. A missing part is a success with found set to
  // false, while a part of the wrong type or shape is an error.
  struct Row {
    const char *label;
    void (*spoil)(QVIMetadataDatabase &);
    QVStatusCode status;
    bool found;
  } rows[] = {
      {"no origin", [](QVIMetadataDatabase &d) { d.removeTag(QVI_TAG_IMAGE_XY_ORIGIN); }, QV_STATUS_SUCCESS, false},
      {"origin but no x resolution", [](QVIMetadataDatabase &d) { d.removeTag(QVI_TAG_IMAGE_X_RESOLUTION); },
       QV_STATUS_SUCCESS, false},
      {"float32 origin",
       [](QVIMetadataDatabase &d) {
         const float xy[] = {1, 2};
         // The setter replaces the two float64 values with two float32 values under the same tag.
         setMetadataVector<float>(d, QVI_TAG_IMAGE_XY_ORIGIN, xy, 2);
       },
       QV_STATUS_METADATA_WRONG_TYPE, false},
      {"three origin values",
       [](QVIMetadataDatabase &d) {
         const double xyz[] = {1, 2, 3};
         setMetadataVector<double>(d, QVI_TAG_IMAGE_XY_ORIGIN, xyz, 3);
       },
       QV_STATUS_METADATA_WRONG_SHAPE, false},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    QVIMetadataDatabase spoilt;
    ASSERT_EQ(written.writeToMetadata(spoilt), QV_STATUS_SUCCESS);
    r.spoil(spoilt);
    QVIGeoCoord geo(5, 6, 7, -8, 0, 0, nullptr);
    // Preset to true, so false shows that the call wrote it, also when it fails.
    found = true;
    EXPECT_EQ(geo.readFromMetadata(spoilt, found), r.status);
    EXPECT_EQ(found, r.found);
    // The placement must be left as it was: x stays 5 and does not become the stored 100.
    EXPECT_EQ(geo.getX(), 5.0);
  }
}

TEST(MetadataImageAccessors, RemoveImageDescriptionKeepsTheRest) {
  QVIMetadataDatabase db;
  QVIMetadataWriteAccessor writer(db);
  QVIPixel pixel(QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_UINT8);
  pixel.getSample(0)->setBitsPerSample(7);
  ASSERT_EQ(writer.setDimensions(10, 20), QV_STATUS_SUCCESS);
  ASSERT_EQ(writer.setPixelProps(pixel, true), QV_STATUS_SUCCESS);
  ASSERT_EQ(writer.setDynamicRangeBounds(0, 127), QV_STATUS_SUCCESS);
  ASSERT_EQ(writer.setLookupTable(QVIPixelLookupTable(pixel, 2)), QV_STATUS_SUCCESS);
  ASSERT_EQ(writer.setBackgroundPixel(pixel), QV_STATUS_SUCCESS);
  // The uint8 background went under the no-data tag, so the default-value tag is set directly to
  // have both present for the removal.
  ASSERT_EQ(writer.setScalarFloat64(QVI_TAG_IMAGE_DEFAULT_DATA_VALUE, 1.0), QV_STATUS_SUCCESS);
  ASSERT_EQ(writer.setNoDataPixel(pixel), QV_STATUS_SUCCESS);
  // Rotations other than 0 and a WKT make this write six items; zeros and null would be left out.
  ASSERT_EQ(writer.setGeoCoord(QVIGeoCoord(1, 2, 3, -4, 5, 6, "WKT")), QV_STATUS_SUCCESS);
  ASSERT_EQ(writer.setInputName("image.sid"), QV_STATUS_SUCCESS);
  ASSERT_EQ(writer.setComment("kept"), QV_STATUS_SUCCESS);
  // 2 dimensions, 3 pixel properties, 2 for the range, 1 lookup table, 3 special pixel values, 6
  // for the placement, the input name and the comment make 19.
  EXPECT_EQ(db.getItemCount(), 19u);
  ASSERT_EQ(writer.removeImageDescription(), QV_STATUS_SUCCESS);
  // Only the input name and the comment stay, as they do not describe the layout of the image.
  EXPECT_EQ(db.getItemCount(), 2u);
  EXPECT_TRUE(db.hasTag(QVI_TAG_IMAGE_INPUT_NAME));
  EXPECT_TRUE(db.hasTag(QVI_TAG_ASCII_COMMENT));
  // Removing again finds nothing and still succeeds, so callers need not check first.
  EXPECT_EQ(writer.removeImageDescription(), QV_STATUS_SUCCESS);
  EXPECT_EQ(writer.removeInputName(), QV_STATUS_SUCCESS);
  EXPECT_EQ(db.getItemCount(), 1u);
}

TEST(MetadataImageAccessors, CompareGeoMetadata) {
  QVIMetadataDatabase a, b;
  // The result is 0 for matching metadata and 1 otherwise. Two empty databases do not match, so
  // missing items count as a difference.
  EXPECT_EQ(compareGeoMetadata(a, b), 1);
  // Both databases get the same items, so that each later change is the only difference between
  // them.
  for (QVIMetadataDatabase *db : {&a, &b}) {
    QVIMetadataWriteAccessor w(*db);
    ASSERT_EQ(w.setScalarFloat64(QVI_TAG_IMAGE_X_RESOLUTION, 2.0), QV_STATUS_SUCCESS);
    ASSERT_EQ(w.setScalarFloat64(QVI_TAG_IMAGE_Y_RESOLUTION, 2.0), QV_STATUS_SUCCESS);
    ASSERT_EQ(w.setZResolution(1.0), QV_STATUS_SUCCESS);
    ASSERT_EQ(w.setHorizontalUnits(9001), QV_STATUS_SUCCESS);
    ASSERT_EQ(w.setScalarUint16(QVI_TAG_IMAGE_VERTICAL_UNITS, 9001), QV_STATUS_SUCCESS);
    ASSERT_EQ(w.setScalarUint16(QVI_TAG_IMAGE_Z_UNITS, 9001), QV_STATUS_SUCCESS);
    ASSERT_EQ(w.setScalarUint32(QVI_TAG_IMAGE_DATA_TYPE, 0), QV_STATUS_SUCCESS);
    ASSERT_EQ(w.setScalarUint16(QVI_TAG_IMAGE_BITS_PER_SAMPLE, 8), QV_STATUS_SUCCESS);
    ASSERT_EQ(w.setHorizontalDatum(6326), QV_STATUS_SUCCESS);
    ASSERT_EQ(w.setScalarUint16(QVI_TAG_GEO_HORIZONTAL_COORDSYSTEMZONE, 11), QV_STATUS_SUCCESS);
    ASSERT_EQ(w.setScalarUint16(QVI_TAG_GEO_ModelTypeGeoKey, 1), QV_STATUS_SUCCESS);
    ASSERT_EQ(w.setProjectedCsTypeKey(32611), QV_STATUS_SUCCESS);
    ASSERT_EQ(w.setScalarAscii(QVI_TAG_GEO_PCSCitationGeoKey, "UTM 11"), QV_STATUS_SUCCESS);
  }
  EXPECT_EQ(compareGeoMetadata(a, b), 0);
  ASSERT_EQ(QVIMetadataWriteAccessor(b).setScalarAscii(QVI_TAG_GEO_PCSCitationGeoKey, "UTM 12"), QV_STATUS_SUCCESS);
  EXPECT_EQ(compareGeoMetadata(a, b), 1);
  // The citation is made equal again, so the next result can come only from the z resolution, 1.0
  // against 1.5.
  ASSERT_EQ(QVIMetadataWriteAccessor(b).setScalarAscii(QVI_TAG_GEO_PCSCitationGeoKey, "UTM 11"), QV_STATUS_SUCCESS);
  ASSERT_EQ(QVIMetadataWriteAccessor(b).setZResolution(1.5), QV_STATUS_SUCCESS);
  EXPECT_EQ(compareGeoMetadata(a, b), 1);
}
