// Row and buffer resamplers: kernels per sample type, accumulation, clamping, two-buffer row choice.
#include "QVIPixel.h"
#include "QVIRasterBuffer.h"
#include "QVIResampler.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace Quovane;

namespace {

// Takes ownership of the raw pointer that create returns.
std::unique_ptr<QVIRowResampler> rowResampler(QVISampleType type) {
  return std::unique_ptr<QVIRowResampler>(QVIRowResampler::create(type));
}

}  // namespace

TEST(Resampler, NearestRepeatsEdgesAndTruncates) {
  auto r = rowResampler(QVI_SAMPLE_UINT8);
  const uint8_t src[3] = {10, 20, 30};
  uint8_t out[8];
  // Positions 0, 0.5, 1 up to 2.5 are cut to 0, 0, 1, 1, 2, 2. The return value is the position
  // after the last pixel, 6 x 0.5 = 3.0, from which a caller can continue the row.
  EXPECT_FLOAT_EQ(r->resampleNearest(0, 6, out, 0.0f, 0.5f, 3, src), 3.0f);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 6), (std::vector<uint8_t>{10, 10, 20, 20, 30, 30}));
  // 2.9 is cut to 2, not rounded to 3.
  r->resampleNearest(0, 1, out, 2.9f, 1.0f, 3, src);
  EXPECT_EQ(out[0], 30);
  // The positions are -1.5, 0, 1.5 and 3.0. The first is held at column 0 and the last at column
  // 2.
  r->resampleNearest(0, 4, out, -1.5f, 1.5f, 3, src);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{10, 10, 20, 30}));
  // 1e20 does not fit into an integer, and converting such a float is undefined in C++, so the
  // position has to be limited before it is converted.
  r->resampleNearest(0, 2, out, 1e20f, 1.0f, 3, src);
  EXPECT_EQ(out[1], 30);

  // Positions accumulate by float addition, not as start + k x step.
  const float step = 0.1f;
  std::vector<uint16_t> wide(64);
  // Each sample holds its own index, so the output shows directly which column was taken.
  for (size_t i = 0; i < wide.size(); ++i) wide[i] = uint16_t(i);
  auto r16 = rowResampler(QVI_SAMPLE_UINT16);
  std::vector<uint16_t> got(400);
  r16->resampleNearest(0, 400, got.data(), 0.0f, step, 64, wide.data());
  float x = 0.0f;
  // The expected position is built by the same repeated addition. 0.1f is not exactly 0.1, and the
  // error that builds up can move a position across a whole number, where a multiplication would
  // pick the neighbour.
  for (size_t k = 0; k < got.size(); ++k, x += step) ASSERT_EQ(got[k], uint16_t(std::min<int>(int(x), 63))) << k;
}

TEST(Resampler, BilinearAndBicubicPerType) {
  auto r = rowResampler(QVI_SAMPLE_UINT8);
  const uint8_t row0[2] = {0, 100}, row1[2] = {100, 200};
  uint8_t out;
  // The first argument is the vertical fraction, the fourth the horizontal position. Halfway
  // along, the rows give 50 and 150, and halfway between them is 100.
  r->resampleBilinear(0.5f, 1, &out, 0.5f, 1.0f, 2, row0, row1);
  EXPECT_EQ(out, 100);
  // With a vertical fraction of 0 only row0 counts: 99.9 is cut to 99 and not rounded to 100.
  r->resampleBilinear(0.0f, 1, &out, 0.999f, 1.0f, 2, row0, row1);
  EXPECT_EQ(out, 99);
  // Extrapolating below 0 is limited to the type rather than wrapped.
  const uint8_t falling[2] = {0, 200};
  // Half a step before the first column the line from 0 to 200 would be at -100.
  r->resampleBilinear(0.0f, 1, &out, -0.5f, 1.0f, 2, falling, falling);
  EXPECT_EQ(out, 0);

  // Bicubic: rows -1..2 of (0, h, h, 0), flat horizontally, give c(0, h, h, 0, 0.5) = 1.25 h vertically,
  // which overshoots the type for large h and is limited to it.
  struct Case {
    QVISampleType type;
    double high;
    double expected;
  };
  // 1.25 x 240 = 300 stops at 255 and 1.25 x -30000 = -37500 stops at -32768. The float result,
  // -3.5, is within its range and passes unchanged.
  const Case cases[] = {
      {QVI_SAMPLE_UINT8, 240, 255},
      {QVI_SAMPLE_SINT16, -30000, -32768},
      {QVI_SAMPLE_FLOAT32, -2.8, -3.5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(int(c.type));
    auto cubicResampler = rowResampler(c.type);
    const size_t size = c.type == QVI_SAMPLE_UINT8 ? 1 : (c.type == QVI_SAMPLE_SINT16 ? 2 : 4);
    std::vector<uint8_t> zero(2 * size, 0), high(2 * size);
    for (int i = 0; i < 2; ++i) {
      if (c.type == QVI_SAMPLE_UINT8)
        high[i] = uint8_t(c.high);
      else if (c.type == QVI_SAMPLE_SINT16) {
        const int16_t v = int16_t(c.high);
        // The rows are plain bytes, so typed values are copied in with memcpy instead of being
        // written through a cast pointer.
        memcpy(&high[i * 2], &v, 2);
      } else {
        const float v = float(c.high);
        memcpy(&high[i * 4], &v, 4);
      }
    }
    uint8_t result[8] = {};
    // The four rows go in from top to bottom, -1 to 2, with the fraction measured between the
    // middle two.
    cubicResampler->resampleBicubic(0.5f, 1, result, 0.0f, 1.0f, 2, zero.data(), high.data(), high.data(), zero.data());
    double value;
    if (c.type == QVI_SAMPLE_UINT8)
      value = result[0];
    else if (c.type == QVI_SAMPLE_SINT16) {
      int16_t v;
      memcpy(&v, result, 2);
      value = v;
    } else {
      float v;
      memcpy(&v, result, 4);
      value = v;
    }
    EXPECT_NEAR(value, c.expected, 1e-5);
  }
  auto floatResampler = rowResampler(QVI_SAMPLE_FLOAT32);
  // NaN must come out as FLT_MAX, not as NaN. The rows of zeros afterwards make sure that an
  // ordinary 0 is not caught by the same handling.
  const float nanRow[2] = {std::nanf(""), std::nanf("")};
  float result;
  floatResampler->resampleBicubic(0.5f, 1, &result, 0.0f, 1.0f, 2, nanRow, nanRow, nanRow, nanRow);
  EXPECT_EQ(result, FLT_MAX);
  const float zeros[2] = {0.0f, 0.0f};
  floatResampler->resampleBicubic(0.5f, 1, &result, 0.0f, 1.0f, 2, zeros, zeros, zeros, zeros);
  EXPECT_EQ(result, 0.0f);
}

TEST(Resampler, FactoriesRefuseUnknownMethodsAndTypes) {
  // The methods run from 1 to 3, and unknown methods or types yield null rather than an exception,
  // so callers have to test the pointer.
  EXPECT_EQ(QVIResampler::create(QVI_SAMPLE_UINT8, 4), nullptr);
  EXPECT_EQ(QVIResampler::create(QVI_SAMPLE_UINT64, 1), nullptr);
  EXPECT_EQ(QVIRowResampler::create(QVI_SAMPLE_UINT64), nullptr);
  for (int method = 1; method <= 3; ++method)
    for (int type = QVI_SAMPLE_UINT8; type <= QVI_SAMPLE_FLOAT64; ++type) {
      std::unique_ptr<QVIResampler> resampler(QVIResampler::create(QVISampleType(type), method));
      ASSERT_NE(resampler, nullptr);
      // Rows needed around the current one: nearest uses only that row, bilinear also the next,
      // and bicubic one before and two after. Strip readers must keep that many rows at hand.
      EXPECT_EQ(resampler->getRowsBefore(), method == 3 ? -1 : 0);
      EXPECT_EQ(resampler->getRowsAfter(), method == 1 ? 0 : (method == 2 ? 1 : 2));
    }
}

TEST(Resampler, BuffersTakeKernelRowsFromTheRightBuffer) {
  const QVIPixel gray(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT8);
  // A holds rows 0-3 (values 10 r + c), B rows 4-7 (values 100 + 10 r + c), both 6 columns wide.
  QVIRasterBuffer a(gray, 6, 4, nullptr), b(gray, 6, 4, nullptr);
  for (uint32_t r = 0; r < 4; ++r)
    for (uint32_t c = 0; c < 6; ++c) {
      *static_cast<uint8_t *>(a.getWindowSamplePtr(c, r, 0)) = uint8_t(10 * r + c);
      *static_cast<uint8_t *>(b.getWindowSamplePtr(c, r, 0)) = uint8_t(100 + 10 * r + c);
    }
  std::unique_ptr<QVIResampler> nearest(QVIResampler::create(QVI_SAMPLE_UINT8, 1));
  QVIRasterBuffer out(gray, 3, 5, nullptr);
  // Rows from position 2.0 in steps of 1.5: 2, 3.5, 5, 6.5, 8 -> A2, A3, B1, B2, B3 (clamped to row 7);
  // columns from the segment's start (source column 1) in steps of 2.
  nearest->resampleTwoBuffers(out, QVIIntRect{0, 0, 2, 4}, a, b, QVIIntRect{1, 0, 5, 7}, 1.0f, 2.0f, 2.0f, 1.5f);
  // Value in column 0 of the row taken: 20 and 30 come from A, while row 5 is B's row 1 and so
  // 110. Position 6.5 is cut to row 6, B's row 2.
  const int expectedRows[5] = {20, 30, 110, 120, 130};
  for (uint32_t r = 0; r < 5; ++r)
    for (uint32_t c = 0; c < 3; ++c)
      EXPECT_EQ(*static_cast<uint8_t *>(out.getWindowSamplePtr(c, r, 0)), expectedRows[r] + std::min(2 * c + 1, 5u))
          << c << "," << r;

  // One buffer, upsampling the whole window 2x: each source pixel twice.
  QVIRasterBuffer big(gray, 12, 8, nullptr);
  // The integer rectangle names its last pixel, 11 and 7, while the float rectangle ends at the
  // full 6 and 4. The step is 6 / 12 = 0.5, so the integer divisions below give the source pixel.
  resampleBuffer(*nearest, big, QVIIntRect{0, 0, 11, 7}, a, QVIFloatRect{0, 0, 6, 4});
  for (uint32_t r = 0; r < 8; ++r)
    for (uint32_t c = 0; c < 12; ++c)
      EXPECT_EQ(*static_cast<uint8_t *>(big.getWindowSamplePtr(c, r, 0)), 10 * (r / 2) + c / 2);
}

TEST(Resampler, SourceScenesAndRelativeRectangles) {
  std::unique_ptr<QVIResampler> cubicResampler(QVIResampler::create(QVI_SAMPLE_UINT8, 3));
  // Bicubic needs one pixel before and two after. Column 0.5 is cut to 0 and less 1 becomes -1,
  // which stays negative because this scene is not limited to the image.
  const QVIScene unclipped = cubicResampler->unclippedSourceSceneFor(QVIScene(0.5, 2.5, 10, 4, 1.0));
  EXPECT_DOUBLE_EQ(unclipped.getCol(), -1.0);
  EXPECT_DOUBLE_EQ(unclipped.getRow(), 1.0);
  EXPECT_DOUBLE_EQ(unclipped.getWidth(), 14.0);  // ceil(12.5) = 13 minus -1
  EXPECT_DOUBLE_EQ(unclipped.getHeight(), 8.0);  // ceil(8.5) = 9 minus 1

  // The float form takes the inner scene first and keeps fractions: 12.5 - 10 = 2.5, and its end
  // is 2.5 + 4 = 6.5.
  const QVIFloatRect f = relativeFloatRect(QVIScene(12.5, 7, 4, 3, 1.0), QVIScene(10, 5, 20, 20, 1.0));
  EXPECT_FLOAT_EQ(f.x0, 2.5f);
  EXPECT_FLOAT_EQ(f.y0, 2.0f);
  EXPECT_FLOAT_EQ(f.x1, 6.5f);
  EXPECT_FLOAT_EQ(f.y1, 5.0f);
  // Here the enclosing scene comes first, the reverse of the float form. The offset 2.6 becomes
  // pixel 3, and the end is the last pixel included: 3 + 4 - 1 = 6 and 2 + 3 - 1 = 4.
  const QVIIntRect i = relativeIntRect(QVIScene(10, 5, 20, 20, 1.0), QVIScene(12.6, 7, 4, 3, 1.0));
  EXPECT_EQ(i.x0, 3);
  EXPECT_EQ(i.y0, 2);
  EXPECT_EQ(i.x1, 6);
  EXPECT_EQ(i.y1, 4);
}
