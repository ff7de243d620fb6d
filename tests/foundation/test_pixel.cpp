/*
 * Checks the pixel model from the bottom up: the traits of sample types and colour spaces, single
 * samples, pixels built from them, and lookup tables of pixels. A colour space, a band count and a
 * sample type decide the samples a pixel gets, and a pixel in turn serves as the layout of a
 * table. Most tests walk a table of inputs and expected answers; samples are often set and
 * compared as raw bits, so one loop can cover different types.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "QVIColorSpace.h"
#include "QVIPixel.h"
#include "QVIPixelLookupTable.h"
#include "QVISample.h"
#include "QVISampleType.h"

using namespace Quovane;

namespace {

struct TypeRow {
  QVISampleType type;
  uint32_t bytes;
  bool isSigned;
  bool isInteger;
};

// The first and last rows are not usable types: the value 13 answers like QVI_SAMPLE_INVALID, with
// size 0 and neither signed nor integer. The two OTHER types count as signed but not as integer.
const TypeRow kTypeRows[] = {
    {QVI_SAMPLE_INVALID, 0, false, false},  {QVI_SAMPLE_UINT8, 1, false, true},
    {QVI_SAMPLE_SINT8, 1, true, true},      {QVI_SAMPLE_UINT16, 2, false, true},
    {QVI_SAMPLE_SINT16, 2, true, true},     {QVI_SAMPLE_UINT32, 4, false, true},
    {QVI_SAMPLE_SINT32, 4, true, true},     {QVI_SAMPLE_FLOAT32, 4, true, false},
    {QVI_SAMPLE_FLOAT64, 8, true, false},   {QVI_SAMPLE_UINT64, 8, false, true},
    {QVI_SAMPLE_SINT64, 8, true, true},     {QVI_SAMPLE_OTHER64, 8, true, false},
    {QVI_SAMPLE_OTHER128, 16, true, false}, {static_cast<QVISampleType>(13), 0, false, false},
};

}  // namespace

TEST(SampleType, SizeSignednessAndIntegerTable) {
  for (const TypeRow &row : kTypeRows) {
    SCOPED_TRACE(row.type);
    EXPECT_EQ(sampleTypeNumBytes(row.type), row.bytes);
    EXPECT_EQ(sampleTypeIsSigned(row.type), row.isSigned);
    EXPECT_EQ(sampleTypeIsInteger(row.type), row.isInteger);
  }
  EXPECT_TRUE(sampleTypesNeither8Bit(QVI_SAMPLE_UINT16, QVI_SAMPLE_FLOAT32));
  // One 8-bit type of either sign is enough for false.
  EXPECT_FALSE(sampleTypesNeither8Bit(QVI_SAMPLE_UINT16, QVI_SAMPLE_SINT8));
}

TEST(ColorSpace, BandCountsAndAlpha) {
  // Alpha counts as a band: RGB has 3 and RGB with alpha 4. Multiband has no band count of its own
  // and answers 0, and alpha does not turn that into 1.
  struct Row {
    QVIColorSpace space;
    uint8_t bands;
    bool alpha;
    QVIColorSpace base;
  } rows[] = {
      {QVI_COLORSPACE_GRAYSCALE, 1, false, QVI_COLORSPACE_GRAYSCALE},
      {QVI_COLORSPACE_RGB, 3, false, QVI_COLORSPACE_RGB},
      {QVI_COLORSPACE_CMYK, 4, false, QVI_COLORSPACE_CMYK},
      {QVI_COLORSPACE_MULTIBAND, 0, false, QVI_COLORSPACE_MULTIBAND},
      {QVI_COLORSPACE_GRAYSCALE_ALPHA2, 2, true, QVI_COLORSPACE_GRAYSCALE},
      {QVI_COLORSPACE_RGB_ALPHA, 4, true, QVI_COLORSPACE_RGB},
      {QVI_COLORSPACE_CMYK_ALPHA, 5, true, QVI_COLORSPACE_CMYK},
      {static_cast<QVIColorSpace>(0x1FF01), 0, true, QVI_COLORSPACE_MULTIBAND},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.space);
    EXPECT_EQ(colorSpaceNumBands(row.space), row.bands);
    EXPECT_EQ(colorSpaceHasAlpha(row.space), row.alpha);
    EXPECT_EQ(colorSpaceWithoutAlpha(row.space), row.base);
  }
}

TEST(Pixel, BandBuilderTable) {
  // type is what the constructor is asked for and builtType what the samples get. They differ only
  // in the CMY row, asked for FLOAT32 and built as UINT8. colors has one entry for each band.
  struct Row {
    QVIColorSpace space;
    uint16_t bands;
    QVISampleType type;
    std::vector<QVIColor> colors;
    QVISampleType builtType;
  } rows[] = {
      {QVI_COLORSPACE_RGB_ALPHA,
       4,
       QVI_SAMPLE_UINT16,
       {QVI_COLOR_RED, QVI_COLOR_GREEN, QVI_COLOR_BLUE, QVI_COLOR_ALPHA},
       QVI_SAMPLE_UINT16},
      {QVI_COLORSPACE_GRAYSCALE_ALPHA, 2, QVI_SAMPLE_SINT16, {QVI_COLOR_GRAY, QVI_COLOR_ALPHA}, QVI_SAMPLE_SINT16},
      {QVI_COLORSPACE_CMYK_ALPHA2,
       5,
       QVI_SAMPLE_UINT8,
       {QVI_COLOR_CYAN, QVI_COLOR_MAGENTA, QVI_COLOR_YELLOW, QVI_COLOR_BLACK, QVI_COLOR_ALPHA},
       QVI_SAMPLE_UINT8},
      {QVI_COLORSPACE_OTHER_4BAND,
       4,
       QVI_SAMPLE_FLOAT64,
       {QVI_COLOR_UNSPECIFIED, QVI_COLOR_UNSPECIFIED, QVI_COLOR_UNSPECIFIED, QVI_COLOR_UNSPECIFIED},
       QVI_SAMPLE_FLOAT64},
      // Multiband ignores the alpha bits.
      {static_cast<QVIColorSpace>(QVI_COLORSPACE_MULTIBAND | 0x10000),
       3,
       QVI_SAMPLE_UINT32,
       {QVI_COLOR_UNSPECIFIED, QVI_COLOR_UNSPECIFIED, QVI_COLOR_UNSPECIFIED},
       QVI_SAMPLE_UINT32},
      // CMY and unknown colour spaces keep the default samples whatever type was asked.
      {QVI_COLORSPACE_CMY,
       3,
       QVI_SAMPLE_FLOAT32,
       {QVI_COLOR_UNSPECIFIED, QVI_COLOR_UNSPECIFIED, QVI_COLOR_UNSPECIFIED},
       QVI_SAMPLE_UINT8},
      // Fewer bands than the colour space names: only the existing bands get roles.
      {QVI_COLORSPACE_RGB_ALPHA, 2, QVI_SAMPLE_UINT16, {QVI_COLOR_RED, QVI_COLOR_GREEN}, QVI_SAMPLE_UINT16},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.space);
    QVIPixel pixel(row.space, row.bands, row.type);
    // The loop below indexes colors by band, so a wrong count has to stop the test here.
    ASSERT_EQ(pixel.getNumBands(), row.colors.size());
    for (uint16_t band = 0; band < row.bands; ++band) {
      const QVISample *sample = pixel.getSample(band);
      EXPECT_EQ(sample->getColor(), row.colors[band]);
      EXPECT_EQ(sample->getDataType(), row.builtType);
      EXPECT_EQ(sample->getNumBytes(), sampleTypeNumBytes(row.builtType));
      EXPECT_EQ(sample->getBitsPerSample(), 8 * sampleTypeNumBytes(row.builtType));
    }
    EXPECT_EQ(pixel.getDataType(), row.builtType);
    EXPECT_EQ(pixel.getNumBytes(), row.bands * sampleTypeNumBytes(row.builtType));
    EXPECT_EQ(pixel.getSample(row.bands), nullptr);
  }
}

// Grayscale names one band, so band 0 gets UINT16 and the other two keep the default UINT8 with no
// role. With mixed types the pixel has no common type and answers QVI_SAMPLE_INVALID, while its
// largest sample still gives 2 bytes.
TEST(Pixel, ExtraBandsBeyondTheColorSpaceStayDefault) {
  QVIPixel pixel(QVI_COLORSPACE_GRAYSCALE, 3, QVI_SAMPLE_UINT16);
  EXPECT_EQ(pixel.getSample(0)->getDataType(), QVI_SAMPLE_UINT16);
  EXPECT_EQ(pixel.getSample(2)->getDataType(), QVI_SAMPLE_UINT8);
  EXPECT_EQ(pixel.getSample(2)->getColor(), QVI_COLOR_UNSPECIFIED);
  EXPECT_EQ(pixel.getDataType(), QVI_SAMPLE_INVALID);
  EXPECT_EQ(pixel.getMaxBytesPerSample(), 2u);
}

namespace {

// T has to be the C++ type that matches type, as sizeof(T) bytes are copied out of the sample. A
// new sample without a value is zero, so it is not the maximum; the minimum is not checked at that
// point, because zero is the minimum of the unsigned types.
template <typename T>
void expectNaturalRange(QVISampleType type, T min, T max) {
  SCOPED_TRACE(type);
  QVISample sample(QVI_COLOR_GRAY, type, nullptr);
  EXPECT_FALSE(sample.isMaxValue());
  sample.setValueToMin();
  T value;
  std::memcpy(&value, sample.getValueAddr(), sizeof(T));
  EXPECT_EQ(value, min);
  EXPECT_TRUE(sample.isMinValue());
  EXPECT_FALSE(sample.isMaxValue());
  sample.setValueToMax();
  std::memcpy(&value, sample.getValueAddr(), sizeof(T));
  EXPECT_EQ(value, max);
  EXPECT_TRUE(sample.isMaxValue());
}

}  // namespace

TEST(Sample, NaturalRangeTable) {
  expectNaturalRange<uint8_t>(QVI_SAMPLE_UINT8, 0, 255);
  expectNaturalRange<int8_t>(QVI_SAMPLE_SINT8, -128, 127);
  expectNaturalRange<uint16_t>(QVI_SAMPLE_UINT16, 0, 65535);
  expectNaturalRange<int16_t>(QVI_SAMPLE_SINT16, -32768, 32767);
  expectNaturalRange<uint32_t>(QVI_SAMPLE_UINT32, 0, 4294967295u);
  expectNaturalRange<int32_t>(QVI_SAMPLE_SINT32, std::numeric_limits<int32_t>::min(), 2147483647);
  expectNaturalRange<float>(QVI_SAMPLE_FLOAT32, 1.17549435e-38f, 3.40282347e38f);
  expectNaturalRange<double>(QVI_SAMPLE_FLOAT64, 2.2250738585072014e-308, 1.7976931348623157e308);
  expectNaturalRange<uint64_t>(QVI_SAMPLE_UINT64, 0, 18446744073709551615ull);
  expectNaturalRange<int64_t>(QVI_SAMPLE_SINT64, std::numeric_limits<int64_t>::min(), 9223372036854775807ll);
}

TEST(Sample, FloatMinimumIsTheSmallestPositiveNormal) {
  QVISample sample(QVI_COLOR_GRAY, QVI_SAMPLE_FLOAT32, nullptr);
  EXPECT_FALSE(sample.isMinValue());  // 0.0 is not the natural minimum
  sample.setValueToMin();
  EXPECT_FLOAT_EQ(sample.getValueFloat32(), 1.1754944e-38f);
  EXPECT_TRUE(sample.isMinValue());
  // NaN compares equal to nothing, so it is neither limit.
  sample.setValueFloat32(std::nanf(""));
  EXPECT_FALSE(sample.isMinValue());
  EXPECT_FALSE(sample.isMaxValue());
}

TEST(Sample, OtherTypesHaveNoNaturalRange) {
  QVISample sample(QVI_COLOR_GRAY, QVI_SAMPLE_OTHER64, nullptr);
  // This type has no maximum to set, so the value stays zero.
  sample.setValueToMax();
  EXPECT_EQ(sample.getValueUint64(), 0u);
  EXPECT_FALSE(sample.isMinValue());
  EXPECT_FALSE(sample.isMaxValue());
}

TEST(Sample, SixteenByteTypeCopiesNoMoreThanItsStorage) {
  unsigned char source[16];
  for (int i = 0; i < 16; ++i) source[i] = static_cast<unsigned char>(i + 1);
  QVISample a(QVI_COLOR_GRAY, QVI_SAMPLE_OTHER128, source);
  QVISample b(QVI_COLOR_GRAY, QVI_SAMPLE_OTHER128, source);
  EXPECT_EQ(a.getNumBytes(), 16u);
  EXPECT_EQ(a, b);
  // The type is 16 bytes wide, but the comparison stays within the first 8, the size of the value
  // that getValueUint64() reads.
  EXPECT_EQ(std::memcmp(a.getValueAddr(), source, 8), 0);
}

namespace {

QVISample sampleOf(QVISampleType type, uint64_t bits) {
  QVISample sample(QVI_COLOR_GRAY, type, nullptr);
  sample.setValueUint64(bits);
  return sample;
}

// Puts the bytes of v at the start of a zeroed word, so on a little-endian machine a 4-byte -1
// becomes 0xFFFFFFFF and not 64 set bits.
template <typename T>
uint64_t bitsOf(T v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof(T));
  return bits;
}

}  // namespace

TEST(Sample, UpdateMinAndMaxCompareInTheSampleType) {
  // minTakes and maxTakes tell whether other replaces current. Equal bits appear under different
  // types: 0xFFFFFFFF is above 5 as UINT32 and below it as SINT32, and 2^63 as UINT64 is the
  // lowest value as SINT64. 2^63 and 2^63 - 1 round to the same double, so a comparison by way of
  // double would miss the difference. NaN on either side changes nothing, and OTHER64 has no
  // order.
  struct Row {
    QVISampleType type;
    uint64_t current;
    uint64_t other;
    bool minTakes;
    bool maxTakes;
  } rows[] = {
      {QVI_SAMPLE_UINT32, 5, 4294967295u, false, true},
      {QVI_SAMPLE_SINT32, 5, bitsOf<int32_t>(-1), true, false},
      {QVI_SAMPLE_SINT8, bitsOf<int8_t>(-128), 127, false, true},
      {QVI_SAMPLE_UINT64, 1ull << 63, (1ull << 63) - 1, true, false},
      {QVI_SAMPLE_SINT64, 1ull << 63, (1ull << 63) - 1, false, true},
      {QVI_SAMPLE_FLOAT64, bitsOf(1.0), bitsOf(std::nan("")), false, false},
      {QVI_SAMPLE_FLOAT64, bitsOf(std::nan("")), bitsOf(1.0), false, false},
      {QVI_SAMPLE_FLOAT32, bitsOf(2.0f), bitsOf(-3.0f), true, false},
      {QVI_SAMPLE_OTHER64, 1, 2, false, false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.type);
    const QVISample other = sampleOf(row.type, row.other);
    QVISample low = sampleOf(row.type, row.current);
    low.updateMin(other);
    EXPECT_EQ(low.getValueUint64(), row.minTakes ? row.other : row.current);
    QVISample high = sampleOf(row.type, row.current);
    high.updateMax(other);
    EXPECT_EQ(high.getValueUint64(), row.maxTakes ? row.other : row.current);
  }
}

TEST(Pixel, EqualityAndCompatibilityPrecedence) {
  const QVIPixel rgb8(QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_UINT8);
  QVIPixel lowered(rgb8);
  lowered.getSample(1)->setBitsPerSample(7);
  EXPECT_NE(rgb8, lowered);  // equal values, different bits per sample

  QVIPixel valued(rgb8);
  valued.setSampleValueUint8(2, 9);
  EXPECT_NE(rgb8, valued);
  EXPECT_EQ(rgb8, QVIPixel(rgb8));

  // The grayscale row differs in type, colour space and band count, and the type is what gets
  // reported. In the last row the fourth band has the default UINT8, which keeps the pixel's type
  // equal and leaves only the count to differ.
  struct Row {
    QVIPixel other;
    QVStatusCode status;
  } rows[] = {
      {QVIPixel(QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_UINT8), QV_STATUS_SUCCESS},
      {QVIPixel(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT16), QV_STATUS_DATATYPE_MISMATCH},
      {QVIPixel(QVI_COLORSPACE_OTHER_3BAND, 3, QVI_SAMPLE_UINT8), QV_STATUS_COLORSPACE_MISMATCH},
      {QVIPixel(QVI_COLORSPACE_RGB, 4, QVI_SAMPLE_UINT8), QV_STATUS_BAND_COUNT_MISMATCH},
  };
  for (const Row &row : rows) EXPECT_EQ(rgb8.checkCompatibility(row.other), row.status);

  const QVISample red(QVI_COLOR_RED, QVI_SAMPLE_UINT8, nullptr);
  EXPECT_EQ(red.checkCompatibility(QVISample(QVI_COLOR_RED, QVI_SAMPLE_SINT8, nullptr)), QV_STATUS_DATATYPE_MISMATCH);
  EXPECT_EQ(red.checkCompatibility(QVISample(QVI_COLOR_BLUE, QVI_SAMPLE_UINT8, nullptr)),
            QV_STATUS_COLORSPACE_MISMATCH);
}

TEST(Pixel, CopiesAreDeepAndSelfAssignmentKeepsThePixel) {
  QVIPixel source(QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_UINT16);
  const uint16_t values[] = {1, 2, 3};
  source.setSampleValuesUint16(values);
  // The target starts with another band count and type, so the assignment has to replace its
  // samples and not only their values.
  QVIPixel copy(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT8);
  copy = source;
  // One value goes to all bands of source; copy has to keep 1, 2 and 3, which it could not if the
  // two shared storage.
  source.setSampleValuesUint16(uint16_t{7});
  EXPECT_EQ(copy.getSampleValueUint16(0), 1);
  EXPECT_EQ(copy.getSampleValueUint16(2), 3);
  EXPECT_EQ(source.getSampleValueUint16(2), 7);

  // Through the reference this is still self-assignment, which would lose the samples if they were
  // freed before being copied.
  QVIPixel &alias = copy;
  copy = alias;
  EXPECT_EQ(copy.getNumBands(), 3);
  EXPECT_EQ(copy.getSampleValueUint16(1), 2);

  // The roles come from the samples in the array, not from the colour space, as building by
  // multiband alone would leave them unspecified.
  const QVISample samples[] = {QVISample(QVI_COLOR_RED, QVI_SAMPLE_SINT16, nullptr),
                               QVISample(QVI_COLOR_ALPHA, QVI_SAMPLE_SINT16, nullptr)};
  const QVIPixel fromSamples(samples, 2, QVI_COLORSPACE_MULTIBAND);
  EXPECT_EQ(fromSamples.getSample(1)->getColor(), QVI_COLOR_ALPHA);
  EXPECT_EQ(fromSamples.getDataType(), QVI_SAMPLE_SINT16);
}

TEST(Pixel, BandAccessOutsideTheBandsTouchesNothing) {
  QVIPixel pixel(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_FLOAT32);
  pixel.setSampleValueFloat32(0, 2.5f);
  // Writes to a missing band are dropped and leave band 0 at 2.5. Reading one answers 0, so only
  // the null address tells it from a band that holds zero.
  pixel.setSampleValueFloat32(1, 9.0f);
  pixel.setSampleValueBytes(5, "abcd");
  EXPECT_EQ(pixel.getSampleValueFloat32(0), 2.5f);
  EXPECT_EQ(pixel.getSampleValueFloat32(1), 0.0f);
  EXPECT_EQ(pixel.getSampleValueAddr(1), nullptr);
}

TEST(Pixel, AllBandsToMinAndMax) {
  QVIPixel pixel(QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_SINT16);
  pixel.setSampleValuesToMax();
  EXPECT_TRUE(pixel.areSampleValuesMax());
  EXPECT_EQ(pixel.getSampleValueSint16(2), 32767);
  pixel.setSampleValuesToMin();
  EXPECT_TRUE(pixel.areSampleValuesMin());
  // One band off the minimum is enough, even with the other two still at -32768.
  pixel.setSampleValueSint16(1, 0);
  EXPECT_FALSE(pixel.areSampleValuesMin());
}

TEST(LookupTable, EntriesLieBandAfterBand) {
  const QVIPixel layout(QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_UINT16);
  QVIPixelLookupTable table(layout, 4);
  EXPECT_EQ(table.getTableSize(), 3u * 4u * 2u);
  for (size_t i = 0; i < table.getTableSize(); ++i) ASSERT_EQ(table.getTable()[i], 0);

  QVIPixel entry(layout);
  const uint16_t values[] = {0x1111, 0x2222, 0x3333};
  entry.setSampleValuesUint16(values);
  table.setEntry(2, entry);
  table.setEntry(4, entry);  // beyond the entries: ignored
  for (uint16_t band = 0; band < 3; ++band) {
    uint16_t stored;
    // The entries of one band lie together, so the byte offset is (band * entries + index) *
    // bytes: for entry 2 of 4 the bands sit at 4, 12 and 20.
    std::memcpy(&stored, table.getTable() + (band * 4 + 2) * 2, 2);
    EXPECT_EQ(stored, values[band]);
  }
  // The pixel that getEntry() answers belongs to the caller, hence the unique_ptr; an index
  // outside the table gives null.
  std::unique_ptr<QVIPixel> back(table.getEntry(2));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, entry);
  EXPECT_EQ(table.getEntry(4), nullptr);

  const QVIPixelLookupTable copy(table);
  // The vector is a temporary and ends with this statement, so setTable() has to copy the bytes.
  // The table copied before must keep its old entry.
  table.setTable(std::vector<unsigned char>(table.getTableSize(), 0xAB).data());
  std::unique_ptr<QVIPixel> copied(copy.getEntry(2));
  EXPECT_EQ(*copied, entry);
  EXPECT_EQ(table.getTable()[0], 0xAB);
  // Null leaves the bytes as they were.
  table.setTable(nullptr);
  EXPECT_EQ(table.getTable()[0], 0xAB);
}

TEST(LookupTable, MixedTypeLayoutHoldsNothing) {
  const QVISample samples[] = {QVISample(QVI_COLOR_GRAY, QVI_SAMPLE_UINT8, nullptr),
                               QVISample(QVI_COLOR_ALPHA, QVI_SAMPLE_UINT16, nullptr)};
  const QVIPixel layout(samples, 2, QVI_COLORSPACE_GRAYSCALE_ALPHA);
  EXPECT_EQ(layout.getDataType(), QVI_SAMPLE_INVALID);
  // Samples of 1 and 2 bytes have no common type, so the table has size 0 in spite of its 256
  // entries. setEntry() then has nowhere to write, but index 3 is within the entries and
  // getEntry() still answers a pixel.
  QVIPixelLookupTable table(layout, 256);
  EXPECT_EQ(table.getTableSize(), 0u);
  table.setEntry(3, layout);
  std::unique_ptr<QVIPixel> entry(table.getEntry(3));
  EXPECT_TRUE(entry);
}
