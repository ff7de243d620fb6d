// The wavelet pipe against the whole-image reference synthesis, fed random subbands through the row
// source: every window kind, reduced and negative levels, residuals, the low-band path and failures.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "MG3ReferenceSynthesis.h"
#include "mg3/transform/Pipe.h"

using namespace Quovane;
using namespace mg3test;

namespace {

// Serves rows of every band's subbands, checking each request against the subband's size, and counts
// the requests per subband row.
class ArraySource : public MG3SubbandRowSource {
 public:
  explicit ArraySource(const Coefficients &c) : c_(c) {}
  QVStatusCode getBandRows(const int32_t **rows, int32_t subband, int32_t row, int32_t x0, int32_t x1) override {
    if (subband >= int32_t(c_[0].size())) return QV_STATUS_SUCCESS;
    const Plane &p = c_[0][subband];
    if (x0 < 0 || x0 > x1 || x1 >= p.width || row < 0 || row >= p.height) return QV_STATUS_MG3_BAD_REQUEST;
    ++requests_[{subband, row}];
    if (failAt_ == subband) return QV_STATUS_MG3_INCONSISTENT_DATA;
    for (size_t b = 0; b < c_.size(); ++b) rows[b] = &c_[b][subband].values[size_t(row) * p.width + x0];
    return QV_STATUS_SUCCESS;
  }
  int maxRequestsPerRow() const {
    int most = 0;
    for (const auto &r : requests_) most = std::max(most, r.second);
    return most;
  }
  int32_t failAt_ = -1;

 private:
  const Coefficients &c_;
  std::map<std::pair<int32_t, int32_t>, int> requests_;
};

Coefficients randomCoefficients(int32_t w, int32_t h, int levels, uint16_t bands, std::mt19937 &rng,
                                int32_t range = 5000) {
  std::uniform_int_distribution<int32_t> value(-range, range);
  Coefficients c(bands, zeroSubbands(w, h, levels));
  for (Subbands &band : c)
    for (Plane &p : band)
      for (int32_t &v : p.values) v = value(rng);
  return c;
}

// Pipes for a decode level as the decoder tool makes them.
Pipe *makePipe(int32_t width, int32_t height, int levels, int decodeLevel, uint16_t bands, const MG3Rect &r) {
  const Size s = sizeAtLevel(width, height, decodeLevel);
  if (decodeLevel == levels) return Pipe::createLowBand(s.height, s.width, decodeLevel, bands, r);
  return Pipe::create(uint8_t(levels - decodeLevel), s.height, s.width, bands, r, decodeLevel);
}

// Decodes the region row pair by row pair (a first odd row alone), as the pipelined decoder asks.
QVStatusCode decodeRegion(Pipe &pipe, ArraySource &source, uint16_t bands, std::vector<std::vector<int32_t>> &out) {
  const MG3Rect &r = pipe.getRegion();
  out.assign(bands, std::vector<int32_t>(size_t(r.width() * r.height())));
  std::vector<int32_t *> dst(bands);
  for (int32_t y = r.y0; y <= r.y1;) {
    const int32_t last = std::min((y & 1) ? y : y + 1, r.y1);
    for (uint16_t b = 0; b < bands; ++b) dst[b] = out[b].data() + size_t(y - r.y0) * r.width();
    const QVStatusCode status = pipe.getRows(y, last, dst.data(), source);
    if (status != QV_STATUS_SUCCESS) return status;
    y = last + 1;
  }
  return QV_STATUS_SUCCESS;
}

std::vector<int32_t> crop(const Plane &p, const MG3Rect &r) {
  std::vector<int32_t> out;
  for (int32_t y = r.y0; y <= r.y1; ++y)
    for (int32_t x = r.x0; x <= r.x1; ++x) out.push_back(p.at(x, y));
  return out;
}

// The windows of a level of w x h samples: whole, one column, one row, odd start, the last column,
// an odd first row and an interior block.
std::vector<MG3Rect> windows(int32_t w, int32_t h) {
  return {MG3Rect(0, 0, w - 1, h - 1),
          MG3Rect(w / 2, 0, w / 2, h - 1),
          MG3Rect(0, h / 2, w - 1, h / 2),
          MG3Rect(1, 0, w - 1, h - 1),
          MG3Rect(w - 1, 0, w - 1, h - 1),
          MG3Rect(0, 1, w - 1, h - 1),
          MG3Rect(w / 3, h / 3, std::max(w / 3, w - 2), std::max(h / 3, h - 2))};
}

}  // namespace

TEST(Pipe, WindowsEqualReferenceOverGeometryTable) {
  std::mt19937 rng(3);
  const int32_t sides[] = {3, 4, 5, 7, 8, 33, 64, 65};
  int checked = 0;
  for (int32_t width : sides) {
    for (int32_t height : sides) {
      for (int levels = 1; levels <= 4; ++levels) {
        const uint16_t bands = (width + height) % 2 ? 2 : 1;
        const Coefficients c = randomCoefficients(width, height, levels, bands, rng);
        for (int level = -2; level <= levels; ++level) {
          const Size s = sizeAtLevel(width, height, level);
          std::vector<Plane> reference;
          for (const Subbands &band : c) reference.push_back(referenceSynthesis(band, width, height, levels, level));
          for (const MG3Rect &r : windows(s.width, s.height)) {
            std::unique_ptr<Pipe> pipe(makePipe(width, height, levels, level, bands, r));
            if (s.width <= 2 || s.height <= 2) {
              EXPECT_EQ(pipe, nullptr);
              continue;
            }
            ASSERT_NE(pipe, nullptr) << width << "x" << height << " L" << levels << " D" << level;
            ArraySource source(c);
            std::vector<std::vector<int32_t>> out;
            ASSERT_EQ(decodeRegion(*pipe, source, bands, out), QV_STATUS_SUCCESS);
            for (uint16_t b = 0; b < bands; ++b)
              ASSERT_EQ(out[b], crop(reference[b], r))
                  << width << "x" << height << " L" << levels << " D" << level << " window " << r.x0 << "," << r.y0
                  << "," << r.x1 << "," << r.y1 << " band " << b;
            // Every subband row is read once per pass.
            EXPECT_EQ(source.maxRequestsPerRow(), 1);
            ++checked;
          }
        }
      }
    }
  }
  EXPECT_GT(checked, 5000);
}

// Rows asked for one at a time, starting anywhere and skipping rows, give the same values.
TEST(Pipe, SingleAndSkippedRowsEqualReference) {
  std::mt19937 rng(8);
  const Coefficients c = randomCoefficients(37, 29, 3, 1, rng);
  const Plane reference = referenceSynthesis(c[0], 37, 29, 3, 0);
  const MG3Rect r(2, 3, 30, 28);
  std::unique_ptr<Pipe> pipe(Pipe::create(3, 29, 37, 1, r, 0));
  ASSERT_NE(pipe, nullptr);
  ArraySource source(c);
  std::vector<int32_t> row(size_t(r.width()));
  int32_t *dst = row.data();
  for (int32_t y : {3, 4, 7, 8, 9, 15, 22, 23, 28}) {
    ASSERT_EQ(pipe->getRows(y, y, &dst, source), QV_STATUS_SUCCESS) << y;
    EXPECT_EQ(row, crop(reference, MG3Rect(r.x0, y, r.x1, y))) << y;
  }
  // Once delivered, a row cannot be asked for again until the pipe is reset.
  EXPECT_EQ(pipe->getRows(28, 28, &dst, source), QV_STATUS_MG3_BAD_REQUEST);
  pipe->reset();
  ASSERT_EQ(pipe->getRows(3, 3, &dst, source), QV_STATUS_SUCCESS);
  EXPECT_EQ(row, crop(reference, MG3Rect(r.x0, 3, r.x1, 3)));
}

// With all high bands and residuals 0, one level of a low band l gives l[k] at even samples and
// R2(l[k] + l[k+1]) at odd ones; the last odd sample of an even width is l[last].
TEST(Pipe, ZeroHighsInterpolate) {
  Coefficients c(1, zeroSubbands(6, 6, 1));
  c[0][0].values = {10, 20, 31, 40, 50, 60, 71, 80, 90};
  ArraySource source(c);
  std::unique_ptr<Pipe> pipe(Pipe::create(1, 6, 6, 1, MG3Rect(0, 0, 5, 0), 0));
  ASSERT_NE(pipe, nullptr);
  std::vector<int32_t> row(6);
  int32_t *dst = row.data();
  ASSERT_EQ(pipe->getRows(0, 0, &dst, source), QV_STATUS_SUCCESS);
  EXPECT_EQ(row, (std::vector<int32_t>{10, 15, 20, 26, 31, 31}));
}

TEST(Pipe, LowBandPathCopiesSubbandZeroWithoutSubbandOne) {
  std::mt19937 rng(4);
  const Coefficients c = randomCoefficients(20, 24, 2, 3, rng);
  ArraySource source(c);
  const MG3Rect r(1, 0, 4, 5);
  std::unique_ptr<Pipe> pipe(Pipe::createLowBand(6, 5, 2, 3, r));
  ASSERT_NE(pipe, nullptr);
  std::vector<std::vector<int32_t>> out;
  ASSERT_EQ(decodeRegion(*pipe, source, 3, out), QV_STATUS_SUCCESS);
  for (uint16_t b = 0; b < 3; ++b) EXPECT_EQ(out[b], crop(c[b][0], r)) << b;
}

TEST(Pipe, RefusesLevelsTooSmallAndBadRegions) {
  const struct {
    uint8_t levels;
    int32_t height, width;
    uint16_t bands;
    MG3Rect region;
  } rows[] = {
      {1, 8, 2, 1, MG3Rect(0, 0, 1, 7)}, {1, 2, 8, 1, MG3Rect(0, 0, 7, 1)}, {0, 8, 8, 1, MG3Rect(0, 0, 7, 7)},
      {1, 8, 8, 0, MG3Rect(0, 0, 7, 7)}, {1, 8, 8, 1, MG3Rect(0, 0, 8, 7)}, {1, 8, 8, 1, MG3Rect(-1, 0, 7, 7)},
      {1, 8, 8, 1, MG3Rect(3, 0, 2, 7)}, {1, 8, 8, 1, MG3Rect(0, 5, 7, 8)},
  };
  for (const auto &r : rows) EXPECT_EQ(Pipe::create(r.levels, r.height, r.width, r.bands, r.region, 0), nullptr);
  EXPECT_EQ(Pipe::createLowBand(2, 8, 0, 1, MG3Rect(0, 0, 7, 1)), nullptr);
  EXPECT_EQ(Pipe::createLowBand(8, 8, 0, 1, MG3Rect(0, 0, 8, 7)), nullptr);
  // A decode level more than one below the image's level count with a single synthesis level.
  EXPECT_EQ(Pipe::create(1, 8, 8, 1, MG3Rect(0, 0, 7, 7), -2), nullptr);
}

TEST(Pipe, RowSourceFailuresPassThrough) {
  std::mt19937 rng(6);
  const Coefficients c = randomCoefficients(16, 16, 2, 1, rng);
  for (int32_t subband = 0; subband <= 8; ++subband) {
    ArraySource source(c);
    source.failAt_ = subband;
    std::unique_ptr<Pipe> pipe(Pipe::create(2, 16, 16, 1, MG3Rect(0, 0, 15, 15), 0));
    std::vector<std::vector<int32_t>> out;
    EXPECT_EQ(decodeRegion(*pipe, source, 1, out), QV_STATUS_MG3_INCONSISTENT_DATA) << subband;
  }
  ArraySource source(c);
  std::unique_ptr<Pipe> pipe(Pipe::create(2, 16, 16, 1, MG3Rect(0, 2, 15, 9), 0));
  std::vector<int32_t> row(32);
  int32_t *dst = row.data();
  EXPECT_EQ(pipe->getRows(1, 2, &dst, source), QV_STATUS_MG3_BAD_REQUEST);
  EXPECT_EQ(pipe->getRows(9, 10, &dst, source), QV_STATUS_MG3_BAD_REQUEST);
  EXPECT_EQ(pipe->getRows(3, 2, &dst, source), QV_STATUS_MG3_BAD_REQUEST);
}

// Coefficients at the ends of the 32-bit range wrap instead of overflowing (the sanitizer build stops
// on signed overflow).
TEST(Pipe, ExtremeCoefficientsStayDefined) {
  Coefficients c(1, zeroSubbands(9, 9, 2));
  int i = 0;
  for (Plane &p : c[0])
    for (int32_t &v : p.values) v = (i++ % 2) ? INT32_MAX : INT32_MIN;
  ArraySource source(c);
  std::unique_ptr<Pipe> pipe(Pipe::create(2, 9, 9, 1, MG3Rect(0, 0, 8, 8), 0));
  std::vector<std::vector<int32_t>> out;
  EXPECT_EQ(decodeRegion(*pipe, source, 1, out), QV_STATUS_SUCCESS);
}
