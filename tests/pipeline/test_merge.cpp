// Raster buffer merging: the whole-pixel and per-band decision tables, mask shapes, clipping, failures.
#include "QVIMaskSource.h"
#include "QVIMergeMask.h"
#include "QVIMergeMethod.h"
#include "QVIPixel.h"
#include "QVIRasterBuffer.h"
#include "QVIRunMask.h"
#include "QVIRunRowBuilder.h"
#include "QVIScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Quovane;

namespace {

// Merges tiny source buffers into destinations where the outcome of every checked pixel can be
// worked out by hand. A merge method is turned into a run mask, by buildMergeMask or inside merge,
// and the masked samples are copied over. One-row buffers serve as decision tables with one case
// per column, while larger ones test run shapes and clipping. Per-band methods decide for each
// band by itself, whole-pixel methods once for all bands. A null no-data pixel and an outside
// validity mask change that path and have cases of their own.
const QVIPixel kRgb8(QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_UINT8);

// A 1-row buffer whose columns hold the given pixels (band-major values per column).
template <typename T>
std::unique_ptr<QVIRasterBuffer> rowBuffer(const QVIPixel &pixel, const std::vector<std::vector<T>> &columns) {
  // T must have the size of the layout's sample type, and each column must list a value for every
  // band. The copy below checks neither.
  auto buffer = std::make_unique<QVIRasterBuffer>(pixel, uint32_t(columns.size()), 1, nullptr);
  for (uint32_t c = 0; c < columns.size(); ++c)
    for (uint16_t b = 0; b < buffer->getNumBands(); ++b)
      memcpy(buffer->getWindowSamplePtr(c, 0, b), &columns[c][b], sizeof(T));
  return buffer;
}

// The arguments are column, band and then row, unlike getWindowSamplePtr, so that one-row buffers
// can leave the row out. Positions count from the window's corner. The memcpy avoids reading
// through a pointer that may not be aligned for T.
template <typename T>
T sampleAt(const QVIRasterBuffer &buffer, uint32_t col, uint16_t band, uint32_t row = 0) {
  T v;
  memcpy(&v, buffer.getWindowSamplePtr(col, row, band), sizeof(T));
  return v;
}

std::string printed(const QVIRunMask &mask) {
  char text[1024] = {};
  // One byte less than the array is offered, so the last byte stays zero and the text is
  // terminated even when the output fills the rest.
  FILE *file = fmemopen(text, sizeof text - 1, "w");
  mask.print(file, nullptr);
  // The stream buffers its output, so it has to be closed before text is read.
  fclose(file);
  return text;
}

// Values go to the bands in order and are narrowed to 8 bits. The list must not be longer than the
// layout has bands, because the index is not checked.
QVIPixel pixelOf(const QVIPixel &layout, std::initializer_list<int> values) {
  QVIPixel pixel(layout);
  uint16_t b = 0;
  for (int v : values) pixel.setSampleValueUint8(b++, uint8_t(v));
  return pixel;
}

}  // namespace

// dist is the sum of the squared band differences from no-data, so a source of 4 in three bands
// gives 3 * 16 = 48. A source pixel that is exactly no-data is never taken. Any other is taken
// when the destination lies within T of no-data or when the source's own distance is above T. The
// source 5 has distance 75, which passes T = 48 but not T = 192.
TEST(Merge, TolerantWholePixelDecisions) {
  struct Column {
    int d, s;               // all three bands hold the same value
    bool atOne, atQuarter;  // selected at magnification 1 (T = 48) and 0.25 (T = 192)
  };
  const Column columns[] = {
      {0, 1, true, true},      // destination is exactly no-data
      {2, 3, true, true},      // destination within the tolerance of no-data
      {100, 3, false, false},  // both near: the destination stays
      {5, 0, false, false},    // source is no-data
      {100, 4, false, false},  // dist(s) = 48 is not above T = 48
      {100, 5, true, false},   // dist(s) = 75
      {100, 9, true, true},    // dist(s) = 243
      {7, 100, true, true},    // a clearly valid source over a near-no-data destination
  };
  std::vector<std::vector<uint8_t>> dst, src;
  for (const Column &c : columns) {
    dst.push_back({uint8_t(c.d), uint8_t(c.d), uint8_t(c.d)});
    src.push_back({uint8_t(c.s), uint8_t(c.s), uint8_t(c.s)});
  }
  const QVIPixel noData = pixelOf(kRgb8, {0, 0, 0});
  // Magnification 4 must give the same picks as 1, so the tolerance grows below 1 but does not
  // shrink above it. With T at 12, the source 3 (distance 27) over 100 would be taken.
  for (double magnification : {1.0, 4.0, 0.25}) {
    auto destinationOwner = rowBuffer(kRgb8, dst);
    QVIRasterBuffer &destination = *destinationOwner;
    auto sourceOwner = rowBuffer(kRgb8, src);
    QVIRasterBuffer &source = *sourceOwner;
    ASSERT_EQ(destination.merge(QVI_MERGE_NODATA_TOLERANT, source, &noData, magnification), QV_STATUS_SUCCESS);
    for (size_t i = 0; i < dst.size(); ++i) {
      const bool selected = magnification >= 1.0 ? columns[i].atOne : columns[i].atQuarter;
      for (uint16_t b = 0; b < 3; ++b)
        EXPECT_EQ(sampleAt<uint8_t>(destination, uint32_t(i), b), selected ? columns[i].s : columns[i].d)
            << "column " << i << " at " << magnification;
    }
  }
}

TEST(Merge, ExactWholePixelAndMaskShapes) {
  const QVIPixel noData = pixelOf(kRgb8, {1, 2, 3});
  // The destination is one column narrower than the source, so runs have to end at column 7
  // although the source is also valid at column 8.
  QVIRasterBuffer destination(kRgb8, 8, 4, nullptr);
  QVIRasterBuffer source(kRgb8, 9, 4, nullptr);
  // Row 0 all valid, row 1 all no-data, row 2 alternating, row 3 valid only at the end, and one band
  // differing from no-data is enough.
  for (uint32_t r = 0; r < 4; ++r)
    for (uint32_t c = 0; c < 9; ++c) {
      const bool valid = r == 0 || (r == 2 && c % 2 == 0) || (r == 3 && c >= 6);
      for (uint16_t b = 0; b < 3; ++b) {
        // Starts out equal to the no-data pixel {1, 2, 3}. A valid pixel then changes band 1
        // alone, so a test that needs every band to differ would miss it.
        uint8_t v = uint8_t(b + 1);
        if (valid && b == 1) v = 50;
        memcpy(source.getWindowSamplePtr(c, r, b), &v, 1);
      }
    }
  QVIRunMask mask;
  // Band -1 on both sides asks for a decision on whole pixels.
  ASSERT_EQ(buildMergeMask(QVI_MERGE_NODATA_EXACT, 1.0, destination, -1, source, -1, &noData, mask), QV_STATUS_SUCCESS);
  // Run ends are inclusive. Row 1 has no runs and is not printed, and row 3 stops at 7 because of
  // the narrower destination.
  EXPECT_EQ(printed(mask), "0: (0 => 7)\n2: (0 => 0) (2 => 2) (4 => 4) (6 => 6)\n3: (6 => 7)\n");
  ASSERT_EQ(destination.mergeExact(source, &noData), QV_STATUS_SUCCESS);
  EXPECT_EQ(sampleAt<uint8_t>(destination, 7, 1, 0), 50);
  EXPECT_EQ(sampleAt<uint8_t>(destination, 3, 1, 1), 0);
  EXPECT_EQ(sampleAt<uint8_t>(destination, 2, 1, 2), 50);
  EXPECT_EQ(sampleAt<uint8_t>(destination, 3, 1, 2), 0);
}

TEST(Merge, PerBandDecisions) {
  {
    auto destinationOwner = rowBuffer<uint8_t>(kRgb8, {{10, 200, 30}});
    QVIRasterBuffer &destination = *destinationOwner;
    auto sourceOwner = rowBuffer<uint8_t>(kRgb8, {{20, 100, 30}});
    QVIRasterBuffer &source = *sourceOwner;
    // The result {10, 100, 30} takes band 1 from the source and keeps band 0, so the bands of one
    // pixel may come from different buffers. The minimum needs no no-data pixel.
    ASSERT_EQ(destination.merge(QVI_MERGE_BAND_MIN, source, nullptr, 1.0), QV_STATUS_SUCCESS);
    EXPECT_EQ(sampleAt<uint8_t>(destination, 0, 0), 10);
    EXPECT_EQ(sampleAt<uint8_t>(destination, 0, 1), 100);
    EXPECT_EQ(sampleAt<uint8_t>(destination, 0, 2), 30);
  }
  {
    // Signed bytes compare as unsigned: -1 (255) is the larger.
    const QVIPixel sint8(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_SINT8);
    auto destinationOwner = rowBuffer<int8_t>(sint8, {{5}});
    QVIRasterBuffer &destination = *destinationOwner;
    auto sourceOwner = rowBuffer<int8_t>(sint8, {{-1}});
    QVIRasterBuffer &source = *sourceOwner;
    ASSERT_EQ(destination.merge(QVI_MERGE_BAND_MAX, source, nullptr, 1.0), QV_STATUS_SUCCESS);
    EXPECT_EQ(sampleAt<int8_t>(destination, 0, 0), -1);
  }
  {
    const QVIPixel f32(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_FLOAT32);
    QVIPixel noData(f32);
    noData.setSampleValueFloat32(0, 0.0f);
    // NaN differs from everything, so the exact methods see a valid sample and copy it. Less-than
    // and greater-than are both false for NaN, so the minimum and the maximum keep the
    // destination.
    const float nan = std::nanf("");
    struct Case {
      int32_t method;
      bool nanSelected;
    };
    for (const Case &c : {Case{QVI_MERGE_NODATA_EXACT, true}, Case{QVI_MERGE_BAND_NODATA_EXACT, true},
                          Case{QVI_MERGE_BAND_MIN, false}, Case{QVI_MERGE_BAND_MAX, false}}) {
      auto destinationOwner = rowBuffer<float>(f32, {{1.0f}, {1.0f}});
      QVIRasterBuffer &destination = *destinationOwner;
      auto sourceOwner = rowBuffer<float>(f32, {{nan}, {0.0f}});
      QVIRasterBuffer &source = *sourceOwner;
      ASSERT_EQ(destination.merge(c.method, source, &noData, 1.0), QV_STATUS_SUCCESS);
      EXPECT_EQ(std::isnan(sampleAt<float>(destination, 0, 0)), c.nanSelected) << c.method;
    }
  }
  {
    // Tolerant per band near the top of uint16: the squares are taken in double, without wrapping.
    const QVIPixel u16(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT16);
    QVIPixel noData(u16);
    noData.setSampleValueUint16(0, 65535);
    // With no-data at 65535 the first source is 65535 away, and that squared is 4294836225, beyond
    // a 32-bit int. In the second column the source is 2 away, a square of 4, and loses to a
    // destination that is 5535 away.
    auto destinationOwner = rowBuffer<uint16_t>(u16, {{65530}, {60000}, {65535}, {0}});
    QVIRasterBuffer &destination = *destinationOwner;
    auto sourceOwner = rowBuffer<uint16_t>(u16, {{0}, {65533}, {65534}, {65535}});
    QVIRasterBuffer &source = *sourceOwner;
    ASSERT_EQ(destination.merge(QVI_MERGE_BAND_NODATA_TOLERANT, source, &noData, 1.0), QV_STATUS_SUCCESS);
    EXPECT_EQ(sampleAt<uint16_t>(destination, 0, 0), 0);      // far source, T < (n - s)^2
    EXPECT_EQ(sampleAt<uint16_t>(destination, 1, 0), 60000);  // near source, far destination
    EXPECT_EQ(sampleAt<uint16_t>(destination, 2, 0), 65534);  // destination is no-data
    EXPECT_EQ(sampleAt<uint16_t>(destination, 3, 0), 0);      // source is no-data
  }
}

TEST(Merge, UnhandledCombinationsAndMissingNoData) {
  const QVIPixel u32(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT32);
  QVIRasterBuffer wideDestination(u32, 2, 1, nullptr);
  QVIRasterBuffer wideSource(u32, 2, 1, nullptr);
  // The layout pixel doubles as the no-data pixel, so the refusal comes from the 32-bit type and
  // not from missing no-data.
  EXPECT_EQ(wideDestination.merge(QVI_MERGE_NODATA_TOLERANT, wideSource, &u32, 1.0), QV_STATUS_OUT_OF_RANGE);

  auto destinationOwner = rowBuffer<uint8_t>(kRgb8, {{1, 1, 1}});

  QVIRasterBuffer &destination = *destinationOwner;
  auto sourceOwner = rowBuffer<uint8_t>(kRgb8, {{9, 9, 9}});
  QVIRasterBuffer &source = *sourceOwner;
  const QVIPixel noData = pixelOf(kRgb8, {0, 0, 0});
  // An unknown method number is refused before anything is written, which the unchanged sample
  // below confirms.
  EXPECT_EQ(destination.merge(6, source, &noData, 1.0), QV_STATUS_OUT_OF_RANGE);
  EXPECT_EQ(sampleAt<uint8_t>(destination, 0, 0), 1);

  QVIRunMask mask;
  for (int32_t method :
       {QVI_MERGE_NODATA_EXACT, QVI_MERGE_NODATA_TOLERANT, QVI_MERGE_BAND_NODATA_EXACT, QVI_MERGE_BAND_NODATA_TOLERANT})
    EXPECT_EQ(buildMergeMask(method, 1.0, destination, 0, source, 0, nullptr, mask), QV_STATUS_OUT_OF_RANGE);
  // A per-band method needs a real band index on both sides; -1, the whole-pixel marker, is
  // refused for the destination.
  EXPECT_EQ(buildMergeMask(QVI_MERGE_BAND_MIN, 1.0, destination, -1, source, 0, nullptr, mask), QV_STATUS_OUT_OF_RANGE);
  // merge itself copies plainly when the method needs a no-data pixel and has none.
  ASSERT_EQ(destination.merge(QVI_MERGE_BAND_NODATA_TOLERANT, source, nullptr, 1.0), QV_STATUS_SUCCESS);
  EXPECT_EQ(sampleAt<uint8_t>(destination, 0, 2), 9);

  const QVIPixel gray(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT8);
  QVIRasterBuffer other(gray, 1, 1, nullptr);
  // The layouts are compared even on the path that would otherwise be a plain copy for want of a
  // no-data pixel.
  EXPECT_EQ(destination.merge(QVI_MERGE_NODATA_TOLERANT, other, nullptr, 1.0), QV_STATUS_COLORSPACE_MISMATCH);
}

TEST(Merge, CopiesAndFillsThroughClippedRuns) {
  const QVIPixel gray(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT16);
  QVIRasterBuffer parent(gray, 12, 5, nullptr);
  // Destination column 0 is parent column 2 and row 0 is parent row 1, so reading the parent
  // afterwards also shows writes outside the window.
  QVIRasterBuffer destination(parent, 2, 1, 6, 3);
  QVIRasterBuffer source(gray, 10, 2, nullptr);
  QVIPixel seven(gray);
  seven.setSampleValueUint16(0, 7);
  source.fill(seven);

  QVIRunMask mask;
  ASSERT_EQ(mask.reset(4), QV_STATUS_SUCCESS);
  QVIRunRowBuilder builder;
  // The runs stick out on both sides: -5 to 1 clips to columns 0 and 1, and 4 to 40 clips to 4 and
  // 5. In the parent these are columns 2, 3, 6 and 7.
  builder.append(-5, 1);
  builder.append(4, 40);
  // One builder serves three rows, because toRow leaves its runs in place. Row 2 is left without
  // runs.
  mask.setRow(0, builder.toRow());
  mask.setRow(1, builder.toRow());
  mask.setRow(3, builder.toRow());
  ASSERT_EQ(destination.copyFromThroughMask(source, mask), QV_STATUS_SUCCESS);
  for (uint32_t r = 0; r < 5; ++r)
    for (uint32_t c = 0; c < 12; ++c) {
      // Source has 2 rows: row 3 of the mask lies outside the common area.
      const bool copied = r >= 1 && r <= 2 && (c == 2 || c == 3 || (c >= 6 && c < 8));
      EXPECT_EQ(sampleAt<uint16_t>(parent, c, 0, r), copied ? 7 : 0) << c << "," << r;
    }

  // A null pixel fills with the type's maximum, 65535 here. No source takes part, so clipping is
  // against the destination window alone.
  ASSERT_EQ(destination.fillRuns(mask, nullptr), QV_STATUS_SUCCESS);
  EXPECT_EQ(sampleAt<uint16_t>(destination, 5, 0, 0), 65535);
  EXPECT_EQ(sampleAt<uint16_t>(destination, 2, 0, 0), 0);
  EXPECT_EQ(sampleAt<uint16_t>(parent, 8, 0, 1), 0);
  EXPECT_EQ(destination.fillRuns(mask, &kRgb8), QV_STATUS_DATATYPE_MISMATCH);
  QVIRunMask none;
  // With no runs there is nothing to write, and the call succeeds without complaining about the
  // pixel that was refused just above.
  EXPECT_EQ(destination.fillRuns(none, &kRgb8), QV_STATUS_SUCCESS);
}

namespace {

// Declares only the left half of every row valid.
struct LeftHalfValid : QVIMaskSource {
  QVStatusCode buildMask(const QVIScene &scene, QVIRunMask &mask) override {
    const int32_t cols = scene.getNumCols();
    QVStatusCode status = mask.reset(uint32_t(scene.getNumRows()));
    QVIRunRowBuilder builder;
    for (uint32_t r = 0; r < mask.getNumRows(); ++r) {
      // Runs pile up in the builder, so without this the second row would also carry the runs of
      // the first.
      builder.clear();
      // Run ends are inclusive, hence the -1: 4 columns give the run 0 to 1.
      builder.append(0, cols / 2 - 1);
      mask.setRow(r, builder.toRow());
    }
    return status;
  }
};

}  // namespace

TEST(Merge, ValidityMaskLimitsEveryMerge) {
  const QVIPixel noData = pixelOf(kRgb8, {0, 0, 0});
  LeftHalfValid valid;
  // The list needs one element type, so the null pointer is cast to match &noData.
  for (const QVIPixel *pixel : {static_cast<const QVIPixel *>(nullptr), &noData}) {
    auto destinationOwner = rowBuffer<uint8_t>(kRgb8, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
    QVIRasterBuffer &destination = *destinationOwner;
    auto sourceOwner = rowBuffer<uint8_t>(kRgb8, {{90, 90, 90}, {0, 0, 0}, {90, 90, 90}, {90, 90, 90}});
    QVIRasterBuffer &source = *sourceOwner;
    ASSERT_EQ(destination.mergeWithMask(QVI_MERGE_NODATA_EXACT, source, pixel, &valid, QVIScene(0, 0, 4, 1, 1.0)),
              QV_STATUS_SUCCESS);
    EXPECT_EQ(sampleAt<uint8_t>(destination, 0, 0), 90);
    // Inside the valid half the no-data source pixel is skipped when a no-data pixel is given.
    // Without one the merge is a plain copy, so its 0 is written.
    EXPECT_EQ(sampleAt<uint8_t>(destination, 1, 0), pixel ? 1 : 0);
    // The source holds a valid 90 here, but the column lies in the right half. The validity mask
    // therefore also limits the plain copy.
    EXPECT_EQ(sampleAt<uint8_t>(destination, 2, 0), 1);
  }
}
