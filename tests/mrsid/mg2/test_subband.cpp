/*
 * Checks the transform side of the decoder from its smallest step up to the whole subband tree.
 * The first tests call the region, synthesis and quantiser functions directly with known numbers;
 * others write a small file in memory and decode it through the reader. The parts depend on each
 * other: a scene or strip equals the whole decode only if mg2ChildRegion asks for each sample that
 * the synthesis of that window uses. For that reason many comparisons are exact, and the expected
 * values are computed in float with the same order of operations.
 */
#include "MG2Fixtures.h"

#include <cmath>
#include <limits>

#include "QVUtilException.h"
#include "mg2/transform/MG2ChildRegion.h"
#include "mg2/transform/MG2Dequantizer.h"
#include "mg2/transform/MG2Subband.h"
#include "mg2/transform/MG2Synthesis97.h"

using namespace MG2Test;

namespace {

// Columns 64 to 127 halve to 32 to 63, and the low side needs 31 to 65, one sample more before and
// two after. Rows 128 to 191 halve to 64 to 95, and the high side needs 62 to 97, two more at
// either end. At the edge of the image the result is clipped: column 511 of 512 stops at 255. A
// side of one sample has no high child, which comes out as the empty range 0 to -1.
TEST(MG2ChildRegion, SupportsOfTheSynthesisFilters) {
  const struct {
    MG2Rect region;
    // The sides of the parent, from which the limits of the child follow: a width of 5 has three
    // low samples, so its region ends at 2.
    int64_t width, height;
    bool xHigh, yHigh;
    MG2Rect child;
  } cases[] = {
      {{0, 0, 63, 63}, 512, 512, false, false, {0, 0, 33, 33}},
      {{0, 0, 63, 63}, 512, 512, true, true, {0, 0, 33, 33}},
      {{64, 128, 127, 191}, 512, 512, false, true, {31, 62, 65, 97}},
      {{500, 10, 511, 10}, 512, 512, true, false, {248, 4, 255, 8}},
      {{3, 0, 3, 0}, 5, 1, false, false, {0, 0, 2, 0}},
      {{0, 0, 0, 0}, 2, 2, true, true, {0, 0, 0, 0}},
      {{0, 0, 0, 0}, 1, 1, true, false, {0, 0, -1, 0}},
  };
  for (const auto &c : cases) {
    const MG2Rect r = mg2ChildRegion(c.region, c.width, c.height, c.xHigh, c.yHigh);
    EXPECT_EQ(c.child.left, r.left);
    EXPECT_EQ(c.child.top, r.top);
    EXPECT_EQ(c.child.right, r.right);
    EXPECT_EQ(c.child.bottom, r.bottom);
  }
}

// Every window of every short signal, synthesised from its child regions only, equals the same
// samples of the whole signal bit for bit, for one lane and for several.
TEST(MG2Synthesis97, WindowsEqualTheWholeSignal) {
  std::mt19937 random(3);
  std::vector<float> scratch;
  // The shortest lengths matter most, since there the filters reach past both ends of the signal
  // at once and the mirrored samples overlap.
  for (int64_t n = 2; n <= 24; ++n) {
    // The low side takes the extra sample of an odd length: 5 samples are 3 low and 2 high.
    const int32_t lowCount = int32_t((n + 1) / 2), highCount = int32_t(n / 2);
    // Lanes are signals that lie interleaved and are synthesised together, so sample i of a lane
    // starts at i x lanes.
    const uint32_t lanes = 1 + random() % 3;
    std::vector<float> low(size_t(lowCount) * lanes), high(size_t(highCount) * lanes);
    // Division by 7 and 13 gives mostly values that float cannot hold exactly, so a window that
    // added its terms in another order would differ in the last bits.
    for (float &v : low) v = float(random() % 2001) / 7.0f - 140.0f;
    for (float &v : high) v = float(random() % 2001) / 13.0f - 70.0f;
    std::vector<float> whole(size_t(n) * lanes);
    mg2Synthesize97(whole.data(), lanes, 0, int32_t(n - 1), n, {low.data(), 0, lowCount - 1, lanes},
                    {high.data(), 0, highCount - 1, lanes}, lanes, scratch);
    for (int32_t a = 0; a < n; ++a) {
      for (int32_t b = a; b < n; ++b) {
        const MG2Rect lowRegion = mg2ChildRegion({a, 0, b, 0}, n, 1, false, false);
        const MG2Rect highRegion = mg2ChildRegion({a, 0, b, 0}, n, 1, true, false);
        std::vector<float> out(size_t(b - a + 1) * lanes);
        // Each input pointer is moved to the first sample of its region and passed with the
        // region's first and last index, so the window is computed from what mg2ChildRegion asked
        // for. The scratch vector is shared by the calls, so what an earlier one left in it must
        // not matter.
        mg2Synthesize97(out.data(), lanes, a, b, n,
                        {low.data() + size_t(lowRegion.left) * lanes, lowRegion.left, lowRegion.right, lanes},
                        {high.data() + size_t(highRegion.left) * lanes, highRegion.left, highRegion.right, lanes},
                        lanes, scratch);
        for (size_t i = 0; i < out.size(); ++i) {
          ASSERT_EQ(whole[size_t(a) * lanes + i], out[i]) << "n " << n << " window " << a << ".." << b;
        }
      }
    }
  }
}

// A signal of one sample has no high-pass sample: it is its low-pass sample, unlifted, in every lane.
TEST(MG2Synthesis97, OneSampleIsItsLowSample) {
  std::vector<float> scratch;
  const float low[] = {41.5f, -3.25f, 7.0f};
  float out[3] = {};
  // The high input is an empty range, 0 to -1, and so comes with a null pointer.
  mg2Synthesize97(out, 3, 0, 0, 1, {low, 0, 0, 3}, {nullptr, 0, -1, 3}, 3, scratch);
  for (int lane = 0; lane < 3; ++lane) EXPECT_EQ(out[lane], low[lane]);
}

// An image without wavelet levels: its one subband holds the given coefficients, quantisation
// factor q; float32 pixels unless another data type code is given (0 for none).
std::vector<uint8_t> levelZeroFile(const std::vector<int32_t> &values, float q, bool dither, uint8_t ditherColumn = 0,
                                   uint32_t dataType = 1) {
  MG2FileContents contents;
  contents.width = uint32_t(values.size());
  contents.height = 1;
  MG2SubbandData band;
  band.width = contents.width;
  band.height = 1;
  band.bands = {values};
  band.quantFactors = {q};
  band.ditherColumn = ditherColumn;
  contents.subbands = {band};
  // The fixture takes a no-dither flag, hence the negation.
  contents.layout.metadata = mg2Metadata(!dither, dataType);
  return writeMG2File(contents);
}

TEST(MG2Dequantizer, KnownValuesAndTheGivenDitherValues) {
  // The first four entries of row 0 of the dither table.
  const float given[4] = {-0.16458599f, 0.12495100f, -0.20181400f, 0.18523300f};
  // The table is 128 columns wide and wraps: with an offset of 126, subband column 2 reads entry
  // 126 + 2 - 128 = 0, so the given values begin at pixel 2 instead of 0.
  for (const uint8_t column : {uint8_t(0), uint8_t(126)}) {
    SCOPED_TRACE(int(column));
    OpenImage open(levelZeroFile(std::vector<int32_t>(8, 0), 1.0f, true, column));
    ASSERT_EQ(QV_STATUS_SUCCESS, open.status);
    const Decoded d = decodeWhole(*open.reader, QVI_SAMPLE_FLOAT32);
    ASSERT_EQ(QV_STATUS_SUCCESS, d.status);
    const uint32_t first = column == 0 ? 0 : 2;
    // A coefficient of 0 leaves only the subtracted dither and the 0.5 added on output: entry 0
    // gives 0.16458599 + 0.5 = 0.66458599.
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(float(-given[i] + 0.5f), float(d.at(first + i, 0))) << i;
  }

  const std::vector<int32_t> q = {0, 1, -1, 45, -45, 46, -46, 1000};
  // Without levels the gain is 1, so the factor is itself the step. With 0.75, q = 1 gives 0.56 x
  // 0.75 + 0.375 = 0.795. A factor of 0 makes each coefficient 0.
  for (const float factor : {1.0f, 0.75f, 0.0f}) {
    OpenImage open(levelZeroFile(q, factor, false));
    const Decoded d = decodeWhole(*open.reader, QVI_SAMPLE_FLOAT32);
    ASSERT_EQ(QV_STATUS_SUCCESS, d.status);
    for (size_t i = 0; i < q.size(); ++i) {
      const float half = factor * 0.5f;
      float expected = 0.0f;
      if (factor != 0.0f && q[i] > 0) expected = (float(q[i]) - 0.44f) * factor + half;
      if (factor != 0.0f && q[i] < 0) expected = (float(q[i]) + 0.44f) * factor - half;
      // Output adds 0.5 and cuts negative results to 0, even in float, so q = -1 at 0.75 (-0.795 +
      // 0.5) ends as 0. There is no cut at 255 here: 1000 at factor 1 comes out near 1000.56.
      EXPECT_EQ(std::max(expected + 0.5f, 0.0f), float(d.at(uint32_t(i), 0))) << "q " << q[i] << " factor " << factor;
    }
  }
  // Factors that are not finite make coefficients that are not finite; they end as 0 or the maximum.
  const struct {
    float factor;
    std::vector<double> pixels;
  } odd[] = {{NAN, {0, 0, 0}}, {INFINITY, {0, 255, 0}}, {-INFINITY, {0, 0, 255}}};
  for (const auto &c : odd) {
    OpenImage open(levelZeroFile({0, 3, -3}, c.factor, false, 0, 0));
    const Decoded d = decodeWhole(*open.reader, QVI_SAMPLE_UINT8);
    ASSERT_EQ(QV_STATUS_SUCCESS, d.status);
    EXPECT_EQ(c.pixels, d.samples) << c.factor;
  }
  OpenImage zero(levelZeroFile(std::vector<int32_t>(8, 0), 0.0f, true));
  const Decoded d = decodeWhole(*zero.reader, QVI_SAMPLE_FLOAT32);
  for (uint32_t x = 0; x < 8; ++x) EXPECT_EQ(0.5, d.at(x, 0)) << "a step of 0 adds no dither";
}

// 16-bit input dequantises as 32-bit input does; the quantiser steps to the next level half a step
// from each level (and saturates beyond 32 bits), takes the given dither values first, and is inverted
// by the dequantiser.
TEST(MG2Dequantizer, SixteenBitInputAndTheQuantiser) {
  // The last two values are the ends of the 16-bit range, where widening to float must keep value
  // and sign.
  const std::vector<int16_t> q16 = {0, 1, -1, 45, -45, 46, -46, 1000, 32767, -32768};
  const std::vector<int32_t> q32(q16.begin(), q16.end());
  for (const float step : {0.75f, 0.0f}) {
    std::vector<float> from16(q16.size() + 2, 9.0f), from32(q16.size(), 9.0f);
    // The ten values go through as two rows of five, which takes the row strides in as well.
    MG2Dequantizer::dequantize(from16.data(), 5, q16.data(), 5, 2, step);
    MG2Dequantizer::dequantize(from32.data(), 5, q32.data(), 5, 2, step);
    for (size_t i = 0; i < q16.size(); ++i) {
      const float half = step * 0.5f;
      float expected = 0.0f;
      if (step != 0.0f && q16[i] > 0) expected = (float(q16[i]) - 0.44f) * step + half;
      if (step != 0.0f && q16[i] < 0) expected = (float(q16[i]) + 0.44f) * step - half;
      EXPECT_EQ(expected, from16[i]) << q16[i] << " step " << step;
      EXPECT_EQ(from32[i], from16[i]) << q16[i] << " step " << step;
    }
  }

  const float kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
  // Halves go away from zero: 3.0 at step 2 is 1.5 steps and becomes 2, and -3.0 becomes -2. NaN
  // and a step of 0 both give 0 instead of an undefined conversion or a division by zero.
  const struct {
    float value, step;
    int32_t q;
  } cuts[] = {{0.0f, 1, 0},
              {0.49f, 1, 0},
              {0.5f, 1, 1},
              {1.49f, 1, 1},
              {1.5f, 1, 2},
              {-0.49f, 1, 0},
              {-0.5f, 1, -1},
              {-1.5f, 1, -2},
              {3.0f, 2, 2},
              {-3.0f, 2, -2},
              {1e20f, 1, int32_t(kMax)},
              {-1e20f, 1, int32_t(kMin)},
              {NAN, 1, 0},
              {5.0f, 0, 0}};
  for (const auto &c : cuts) {
    // 77 is none of the expected results, so a value that was not written fails.
    int32_t q = 77;
    MG2Dequantizer::quantize(&q, &c.value, 1, 1, 1, c.step, nullptr);
    EXPECT_EQ(c.q, q) << c.value << " step " << c.step;
  }

  // The first given dither values -0.16458599 and 0.12495100 (row 0, columns 0 and 1) move 0.6 below
  // and 0.4 above the cut at 0.5; column offset 126 brings them to subband columns 2 and 3.
  const float values[4] = {0.6f, 0.4f, 0.6f, 0.4f};
  int32_t q[4];
  MG2Dequantizer::quantize(q, values, 4, 4, 1, 1.0f, nullptr);
  EXPECT_EQ((std::vector<int32_t>{1, 0, 1, 0}), std::vector<int32_t>(q, q + 4));
  // The third field is the column offset of the dither table, as in the file's subband header.
  const MG2Dequantizer::DitherPlace origin{0, 0, 0, 0}, shifted{0, 0, 126, 0};
  // The quantiser adds the dither that the dequantiser later subtracts: 0.6 - 0.16458599 = 0.435
  // falls to 0, and 0.4 + 0.12495100 = 0.525 rises to 1.
  MG2Dequantizer::quantize(q, values, 4, 2, 1, 1.0f, &origin);
  EXPECT_EQ((std::vector<int32_t>{0, 1}), std::vector<int32_t>(q, q + 2));
  MG2Dequantizer::quantize(q, values, 4, 4, 1, 1.0f, &shifted);
  // Columns 0 and 1 use table entries 126 and 127, which are not given here, so only the last two
  // results are compared.
  EXPECT_EQ((std::vector<int32_t>{0, 1}), std::vector<int32_t>(q + 2, q + 4));

  // Dequantising puts a positive q at q + 0.06 steps (q - 0.44 + 0.5), and a negative one at q -
  // 0.06, far enough from the cuts half a step away that float error cannot move it to a
  // neighbour.
  for (const float step : {0.75f, 1.0f, 3.5f})
    for (int32_t i = -2000; i <= 2000; ++i) {
      float v = 0;
      MG2Dequantizer::dequantize(&v, 1, &i, 1, 1, step);
      int32_t back = 0;
      MG2Dequantizer::quantize(&back, &v, 1, 1, 1, step, nullptr);
      ASSERT_EQ(i, back) << "step " << step;
    }
}

TEST(MG2Subband, AConstantImageStaysConstantAtEveryLevel) {
  MG2SourceImage image{64, 48, {std::vector<double>(64 * 48, 200.0)}, 255.0};
  OpenImage open(writeMG2Image(image, options(3, true, 1)));
  ASSERT_EQ(QV_STATUS_SUCCESS, open.status);
  // Level -1 is an enlargement to 128 columns. A flat image must keep its value there and at each
  // reduction, which fails if the gain of a level is not divided out of its low band.
  for (int32_t level = -1; level <= 3; ++level) {
    const Decoded d = decodeWhole(*open.reader, QVI_SAMPLE_FLOAT32, level);
    ASSERT_EQ(QV_STATUS_SUCCESS, d.status) << level;
    ASSERT_EQ(level < 0 ? 128u : 64u >> level, d.width);
    double worst = 0;
    // Float output keeps the 0.5 that an integer output would truncate away, so 200 is read back
    // as 200.5.
    for (double v : d.samples) worst = std::max(worst, std::fabs(v - 200.5));
    EXPECT_LT(worst, 0.01) << "level " << level;
  }
}

// Decodes of parts of an image, and of the whole image in strips of any height, equal the same area
// of one whole decode bit for bit (float32 output, so that no rounding hides a difference).
TEST(MG2Subband, RegionsAndStripsEqualTheWholeDecode) {
  for (const uint32_t bands : {1u, 3u}) {
    const MG2SourceImage image = randomImage(61, 53, bands, 11);
    MG2EncodeOptions o = options(3, false, 1);
    // Block sides of 5, 6, 7 and 5 do not match the edges of the scenes below, so a region begins
    // and ends inside blocks and code blocks.
    o.layout.blockWidth = 5;
    o.layout.blockHeight = 6;
    o.layout.codeBlockWidth = 7;
    o.layout.codeBlockHeight = 5;
    OpenImage open(writeMG2Image(image, o));
    ASSERT_EQ(QV_STATUS_SUCCESS, open.status);
    for (int32_t level = 0; level <= 1; ++level) {
      // A strip height of 1000 exceeds the image, so the reference is decoded in one strip.
      const Decoded whole = decodeWhole(*open.reader, QVI_SAMPLE_FLOAT32, level, 1000);
      ASSERT_EQ(QV_STATUS_SUCCESS, whole.status);
      const double mag = 1.0 / double(1 << level);
      const int32_t w = int32_t(whole.width), h = int32_t(whole.height);
      // The offsets and sizes fit both levels, the smaller being 31 x 27. Strips of 1 and 7 carry
      // samples over from strip to strip, while 64 rows take any of these scenes in one go.
      const struct {
        const char *name;
        int32_t x, y, cols, rows;
        uint32_t strip;
      } cases[] = {
          {"top edge", 3, 0, 20, 4, 64},
          {"left edge", 0, 5, 6, 20, 64},
          {"right edge", w - 9, 2, 9, 13, 64},
          {"bottom edge", 4, h - 3, 17, 3, 64},
          {"interior", 7, 9, 13, 11, 64},
          {"strips of 1", 0, 0, w, h, 1},
          {"strips of 7", 0, 0, w, h, 7},
          {"strips of 64", 0, 0, w, h, 64},
          {"mid-image scene in strips of 7", 2, 5, w - 4, h - 9, 7},
      };
      for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << bands << " bands, level " << level << ", " << c.name);
        const Decoded part =
            decodeScene(*open.reader, QVIScene(c.x, c.y, c.cols, c.rows, mag), QVI_SAMPLE_FLOAT32, c.strip);
        ASSERT_EQ(QV_STATUS_SUCCESS, part.status);
        size_t differ = 0;
        for (uint32_t b = 0; b < bands; ++b)
          for (int32_t y = 0; y < c.rows; ++y)
            for (int32_t x = 0; x < c.cols; ++x) differ += part.at(x, y, b) != whole.at(c.x + x, c.y + y, b);
        EXPECT_EQ(0u, differ);
      }
    }
  }
}

// Builds a tree only for its status: the constructor reports a bad depth or region by throwing,
// and the tree is dropped at once.
QVStatusCode treeStatus(uint32_t width, uint32_t height, uint32_t levels, int32_t level, const MG2Rect &region) {
  try {
    MG2Subband tree(width, height, 1, levels, level, region, nullptr, false, false);
    return QV_STATUS_SUCCESS;
  } catch (const QVUtilException &e) {
    return e.getStatus();
  }
}

TEST(MG2Subband, TreeStatuses) {
  EXPECT_EQ(QV_STATUS_SUCCESS, treeStatus(40, 24, 3, 0, {0, 0, 39, 23}));
  // Three levels are stored, so level 4 is too deep whatever the region.
  EXPECT_EQ(QV_STATUS_MG2_SUBBAND_DEPTH, treeStatus(40, 24, 3, 4, {0, 0, 1, 1}));
  // Regions include their last column and row, so 39 is the last valid column of 40 and 40 is
  // already outside.
  EXPECT_EQ(QV_STATUS_MG2_SUBBAND_REGION, treeStatus(40, 24, 3, 0, {0, 0, 40, 23}));
  EXPECT_EQ(QV_STATUS_MG2_SUBBAND_REGION, treeStatus(40, 24, 3, 1, {-1, 0, 5, 5}));
  EXPECT_EQ(QV_STATUS_SUCCESS, treeStatus(2, 8, 2, 0, {0, 0, 1, 7})) << "a width of 1 before the last split";
  // That width of 1 has no x-high side: those children hold nothing, the others their samples.
  const MG2Subband narrow(2, 8, 1, 2, 0, {0, 0, 1, 7}, nullptr, false, false);
  // The low child is 1 x 4, and its own split gives the width of 1 wholly to the low side.
  const MG2Subband &one = *narrow.getChild(false, false);
  for (bool yHigh : {false, true}) {
    EXPECT_FALSE(one.getChild(true, yHigh)->holdsSamples());
    EXPECT_TRUE(one.getChild(true, yHigh)->getRegion().isEmpty());
    EXPECT_TRUE(one.getChild(false, yHigh)->holdsSamples());
  }
  // Level -2 is four times the stored size, 160 x 96, so the last column is 159; the next line
  // goes one past it.
  EXPECT_EQ(QV_STATUS_SUCCESS, treeStatus(40, 24, 3, -2, {0, 0, 159, 95})) << "each negative level doubles";
  EXPECT_EQ(QV_STATUS_MG2_SUBBAND_REGION, treeStatus(40, 24, 3, -2, {0, 0, 160, 95}));
  // Far beyond any addressable level the sides are held (no shift out of range); halved down to one
  // sample on the way to the stored levels, they leave high-pass sides that hold nothing.
  EXPECT_EQ(QV_STATUS_SUCCESS, treeStatus(40, 24, 3, -100, {0, 0, 0, 0}));

  // The deep tree splits three times and the one at level 2 only once, so they have no common
  // shape to merge or intersect.
  MG2Subband deep(40, 24, 1, 3, 0, {0, 0, 39, 23}, nullptr, false, false);
  MG2Subband shallow(40, 24, 1, 3, 2, {0, 0, 9, 5}, nullptr, false, false);
  // Leaves are numbered from the coarsest: the low corner after three splits is 0, and the
  // high-high child of the first split is 3 x 3 = 9, the last of ten.
  EXPECT_EQ(0u, deep.getChild(false, false)->getChild(false, false)->getChild(false, false)->getLeafNumber());
  EXPECT_EQ(9u, deep.getChild(true, true)->getLeafNumber());
  try {
    deep.merge(shallow);
    // Reached only if merge returns, so a mismatch that passes unnoticed fails the test too.
    ADD_FAILURE();
  } catch (const QVUtilException &e) {
    EXPECT_EQ(QV_STATUS_MG2_SUBBAND_MISMATCH_MERGE_SHAPE, e.getStatus());
  }
  try {
    MG2Subband::intersect(deep, shallow, nullptr);
    ADD_FAILURE();
  } catch (const QVUtilException &e) {
    EXPECT_EQ(QV_STATUS_MG2_SUBBAND_MISMATCH_INTERSECT_SHAPE, e.getStatus());
  }
}

}  // namespace
