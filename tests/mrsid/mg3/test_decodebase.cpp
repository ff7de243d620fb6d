// The decode base and its strip cache: coefficients as the writer coded them (colour transform undone),
// the in-place and the edge-subblock paths, what a strip costs in plane reads, the refusals, the
// interrupt, the strips kept from one scene to the next until a read ends on the last row, and the copies
// of rows and rectangles out of it.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "MG3DecodeFixture.h"
#include "MG3FilePlanes.h"
#include "MG3LosslessImage.h"
#include "mg3/decode/DecodeBase.h"

using namespace Quovane;
using namespace mg3test;

namespace {

// Passes plane reads to the file's client and counts them.
class CountingClient : public MG3PlaneStoreClient {
 public:
  explicit CountingClient(MG3PlaneStoreClient *inner) : MG3PlaneStoreClient(inner->getImageInfo()), inner_(inner) {}
  QVStatusCode readSubblockPlanes(uint8_t subband, uint32_t subblock, MG3PlaneDesc *records) override {
    ++reads;
    return inner_->readSubblockPlanes(subband, subblock, records);
  }
  int reads = 0;

 private:
  std::unique_ptr<MG3PlaneStoreClient> inner_;
};

class StopAfter : public QVIInterruptDelegate {
 public:
  explicit StopAfter(int calls) : left_(calls) {}
  QVStatusCode getInterrupt() override { return --left_ < 0 ? QV_STATUS_FAILURE : QV_STATUS_SUCCESS; }

 private:
  int left_;
};

// A 3-band RGB image stored with the forward colour transform, two levels, subblock size 8.
struct Planes {
  LosslessImage image;
  Coefficients analysed;
  std::unique_ptr<MG3FilePlanes> file;
  std::unique_ptr<CountingClient> client;

  Planes() {
    image.header.width = 45;
    image.header.height = 38;
    image.header.levels = 2;
    image.header.subblockSize = 8;
    image.header.colorSpace = 10;
    image.header.transform = 10;
    std::mt19937 rng(5);
    std::uniform_int_distribution<int32_t> value(0, 255);
    for (int b = 0; b < 3; ++b) {
      Plane p(45, 38);
      for (int32_t &v : p.values) v = value(rng);
      image.pixels.push_back(p);
    }
    analysed = analyseImage(image);
    file.reset(new MG3FilePlanes(writeLosslessFile(image)));
    client.reset(new CountingClient(file->openClient()));
  }
  const MG3ImageInfo &info() const { return file->info(); }
};

std::vector<int32_t> row(const Plane &p, int32_t y, int32_t x0, int32_t x1) {
  return std::vector<int32_t>(p.values.begin() + size_t(y) * p.width + x0,
                              p.values.begin() + size_t(y) * p.width + x1 + 1);
}

}  // namespace

// Whole subblocks decode in place; column ranges that start or end inside a subblock go through the
// temporary buffer. Either way every row equals the coefficients before the colour transform.
TEST(DecodeBase, RowsEqualTheCodedCoefficients) {
  Planes p;
  DecodeBase base(p.info(), p.client.get(), nullptr);
  for (uint8_t s = 0; s < p.info().getSubbandCount(); ++s) {
    const MG3LevelEntry &e = p.info().entry(s);
    const int32_t last = int32_t(e.width) - 1;
    for (const std::pair<int32_t, int32_t> &columns : {std::make_pair(0, last), std::make_pair(std::min(3, last), last),
                                                       std::make_pair(0, std::min(8, last) - (last > 8 ? 1 : 0))}) {
      for (int32_t y = 0; y < int32_t(e.height); ++y) {
        const int32_t *rows[3];
        ASSERT_EQ(base.getBandRows(rows, s, y, columns.first, columns.second), QV_STATUS_SUCCESS);
        for (int b = 0; b < 3; ++b)
          ASSERT_EQ(std::vector<int32_t>(rows[b], rows[b] + (columns.second - columns.first + 1)),
                    row(p.analysed[b][s], y, columns.first, columns.second))
              << "subband " << int(s) << " row " << y << " band " << b << " from " << columns.first;
      }
    }
  }
}

TEST(DecodeBase, AStripIsDecodedOncePerColumnRange) {
  Planes p;
  DecodeBase base(p.info(), p.client.get(), nullptr);
  const int32_t *rows[3];
  // Subband 0 of 12 x 10 at S 8: a strip of rows 0 to 7 is two subblocks.
  ASSERT_EQ(base.getBandRows(rows, 0, 0, 0, 11), QV_STATUS_SUCCESS);
  ASSERT_EQ(base.getBandRows(rows, 0, 7, 0, 11), QV_STATUS_SUCCESS);
  EXPECT_EQ(p.client->reads, 2);
  ASSERT_EQ(base.getBandRows(rows, 0, 8, 0, 11), QV_STATUS_SUCCESS);
  EXPECT_EQ(p.client->reads, 4);
  ASSERT_EQ(base.getBandRows(rows, 0, 8, 0, 5), QV_STATUS_SUCCESS);
  EXPECT_EQ(p.client->reads, 5);
  ASSERT_EQ(base.getBandRows(rows, 0, 9, 0, 5), QV_STATUS_SUCCESS);
  EXPECT_EQ(p.client->reads, 5);
  EXPECT_EQ(base.getStripsDecoded(), 3u);
  base.clearCache();
  ASSERT_EQ(base.getBandRows(rows, 0, 9, 0, 5), QV_STATUS_SUCCESS);
  EXPECT_EQ(p.client->reads, 6);
  // The residual subband stores nothing: its subblocks are read but not decoded, and give zeros.
  const uint64_t decoded = base.getSubblocksDecoded();
  ASSERT_EQ(base.getBandRows(rows, 1, 0, 0, 11), QV_STATUS_SUCCESS);
  EXPECT_EQ(p.client->reads, 8);
  EXPECT_EQ(base.getSubblocksDecoded(), decoded);
  EXPECT_EQ(std::vector<int32_t>(rows[0], rows[0] + 12), std::vector<int32_t>(12, 0));
}

TEST(DecodeBase, RefusesRowsOutsideTheSubband) {
  Planes p;
  DecodeBase base(p.info(), p.client.get(), nullptr);
  const int32_t *rows[3] = {nullptr, nullptr, nullptr};
  // Subbands above the image's answer nothing and QV_STATUS_SUCCESS: an enlargement reads them as zeros.
  EXPECT_EQ(base.getBandRows(rows, 9, 0, 0, 3), QV_STATUS_SUCCESS);
  EXPECT_EQ(rows[0], nullptr);
  const int32_t width = int32_t(p.info().entry(4).width), height = int32_t(p.info().entry(4).height);
  EXPECT_EQ(base.getBandRows(rows, 4, 0, 0, width), QV_STATUS_MG3_BAD_REQUEST);
  EXPECT_EQ(base.getBandRows(rows, 4, height, 0, 3), QV_STATUS_MG3_BAD_REQUEST);
  EXPECT_EQ(base.getBandRows(rows, 4, -1, 0, 3), QV_STATUS_MG3_BAD_REQUEST);
  EXPECT_EQ(base.getBandRows(rows, 4, 0, -1, 3), QV_STATUS_MG3_BAD_REQUEST);
  EXPECT_EQ(base.getBandRows(rows, 4, 0, 3, 2), QV_STATUS_MG3_BAD_REQUEST);
  EXPECT_EQ(p.client->reads, 0);
}

TEST(DecodeBase, InterruptStopsAfterTheSubblock) {
  Planes p;
  StopAfter stop(1);
  DecodeBase base(p.info(), p.client.get(), &stop);
  const int32_t *rows[3];
  EXPECT_EQ(base.getBandRows(rows, 0, 0, 0, 11), QV_STATUS_FAILURE);
  EXPECT_EQ(p.client->reads, 2);
  // The interrupted strip is not kept: asking again decodes it again.
  base.setInterruptDelegate(nullptr);
  ASSERT_EQ(base.getBandRows(rows, 0, 0, 0, 11), QV_STATUS_SUCCESS);
  EXPECT_EQ(p.client->reads, 4);
  EXPECT_EQ(std::vector<int32_t>(rows[1], rows[1] + 12), row(p.analysed[1][0], 0, 0, 11));
}

// A scene cut into strips as the adapter reads it: with the strips kept between scenes over the same
// columns, the subblocks are decoded far fewer times than by scenes that each start afresh; the pixels
// are those of one scene.
TEST(DecodeBase, StripsAreKeptAcrossConsecutiveScenes) {
  Planes p;
  const Bytes file = p.file->stream->bytes();
  MG3DecodeFixture whole, strips;
  ASSERT_EQ(whole.open(file), QV_STATUS_SUCCESS);
  ASSERT_EQ(strips.open(file), QV_STATUS_SUCCESS);
  DecodedScene all;
  ASSERT_EQ(whole.read(MG3DecodeFixture::scene(0, 0, 45, 38, 0), all), QV_STATUS_SUCCESS);
  const uint64_t once = whole.reader().getDecoderTool()->getDecodeBase()->getSubblocksDecoded();
  uint64_t afresh = 0;
  for (int32_t y = 0; y < 38; y += 5) {
    const int32_t h = std::min(5, 38 - y);
    DecodedScene part;
    ASSERT_EQ(strips.read(MG3DecodeFixture::scene(0, y, 45, h, 0), part), QV_STATUS_SUCCESS);
    MG3DecodeFixture alone;
    ASSERT_EQ(alone.open(file), QV_STATUS_SUCCESS);
    ASSERT_EQ(alone.read(MG3DecodeFixture::scene(0, y, 45, h, 0), part), QV_STATUS_SUCCESS);
    afresh += alone.reader().getDecoderTool()->getDecodeBase()->getSubblocksDecoded();
    for (int b = 0; b < 3; ++b)
      EXPECT_EQ(part.bands[b],
                std::vector<int32_t>(all.bands[b].begin() + size_t(y) * 45, all.bands[b].begin() + size_t(y + h) * 45));
  }
  const uint64_t kept = strips.reader().getDecoderTool()->getDecodeBase()->getSubblocksDecoded();
  EXPECT_LT(kept, 2 * once);
  EXPECT_LT(2 * kept, afresh);
  // Another column window starts afresh, and still decodes the same pixels.
  DecodedScene left;
  ASSERT_EQ(strips.read(MG3DecodeFixture::scene(0, 10, 20, 8, 0), left), QV_STATUS_SUCCESS);
  EXPECT_GT(strips.reader().getDecoderTool()->getDecodeBase()->getSubblocksDecoded(), kept);
  for (int32_t y = 0; y < 8; ++y)
    EXPECT_EQ(std::vector<int32_t>(left.bands[2].begin() + y * 20, left.bands[2].begin() + y * 20 + 20),
              std::vector<int32_t>(all.bands[2].begin() + (10 + y) * 45, all.bands[2].begin() + (10 + y) * 45 + 20));
}

// No scene continues one that ends on the image's last row: its strips go with it, so that a finished
// read leaves nothing decoded in an idle file. The last two rows, read after it, decode their subblocks
// as a first read does, where the strips of the same read would have held every one of them.
TEST(DecodeBase, AReadThatReachesTheLastRowKeepsNoStrips) {
  Planes p;
  const Bytes file = p.file->stream->bytes();
  const QVIScene lastRows = MG3DecodeFixture::scene(0, 36, 45, 2, 0);
  MG3DecodeFixture fresh, read;
  ASSERT_EQ(fresh.open(file), QV_STATUS_SUCCESS);
  ASSERT_EQ(read.open(file), QV_STATUS_SUCCESS);
  DecodedScene out;
  ASSERT_EQ(fresh.read(lastRows, out), QV_STATUS_SUCCESS);
  const uint64_t first = fresh.reader().getDecoderTool()->getDecodeBase()->getSubblocksDecoded();
  ASSERT_GT(first, 0u);
  ASSERT_EQ(read.read(MG3DecodeFixture::scene(0, 0, 45, 30, 0), out), QV_STATUS_SUCCESS);
  ASSERT_EQ(read.read(MG3DecodeFixture::scene(0, 30, 45, 8, 0), out), QV_STATUS_SUCCESS);
  const DecodeBase &base = *read.reader().getDecoderTool()->getDecodeBase();
  const uint64_t before = base.getSubblocksDecoded();
  ASSERT_EQ(read.read(lastRows, out), QV_STATUS_SUCCESS);
  EXPECT_EQ(base.getSubblocksDecoded() - before, first);
}

// Rows and rectangles copied out of the strip cache hold the coded coefficients: a row interleaved
// at a stride wider than the bands, a rectangle across a strip boundary at an offset in a wider
// destination; nothing else of the destinations is written. Requests outside the subband, the image
// or the destination are refused.
TEST(DecodeBase, CopiesRowsAndRectanglesOutOfTheCache) {
  Planes p;
  DecodeBase base(p.info(), p.client.get(), nullptr);
  EXPECT_EQ(base.getSubblockSize(), 8);
  const int32_t kUnwritten = -999999;
  std::vector<int32_t> interleaved(8 * 4, kUnwritten);
  ASSERT_EQ(base.copyBandRow(interleaved.data(), 4, 3, 5, 1, 8), QV_STATUS_SUCCESS);
  for (int32_t x = 1; x <= 8; ++x)
    for (int b = 0; b < 4; ++b)
      EXPECT_EQ(interleaved[size_t(x - 1) * 4 + b], b < 3 ? p.analysed[b][3].at(x, 5) : kUnwritten)
          << "band " << b << " column " << x;

  // Subband 0 is 12 x 10: rows 6 to 9 span both of its strips.
  const size_t stride = 14, columnOffset = 2, rowOffset = 1;
  std::vector<int32_t> planes[3];
  for (std::vector<int32_t> &plane : planes) plane.assign(stride * 6, kUnwritten);
  int32_t *out[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
  ASSERT_EQ(base.copyRect(out, 1, 6, 10, 9, 0, stride, columnOffset, rowOffset), QV_STATUS_SUCCESS);
  for (int b = 0; b < 3; ++b)
    for (size_t i = 0; i < planes[b].size(); ++i) {
      const int32_t y = int32_t(i / stride) - int32_t(rowOffset) + 6;
      const int32_t x = int32_t(i % stride) - int32_t(columnOffset) + 1;
      const bool inside = y >= 6 && y <= 9 && x >= 1 && x <= 10;
      EXPECT_EQ(planes[b][i], inside ? p.analysed[b][0].at(x, y) : kUnwritten) << "band " << b << " at " << i;
    }

  const int32_t width = int32_t(p.info().entry(0).width), height = int32_t(p.info().entry(0).height);
  const struct {
    const char *what;
    int32_t subband, row, x0, x1;
    size_t sampleStride;
  } rows[] = {
      {"a subband the image lacks", 9, 0, 0, 3, 3},
      {"a row below the subband", 0, height, 0, 3, 3},
      {"columns beyond it", 0, 0, 0, width, 3},
      {"a stride narrower than the bands", 0, 0, 0, 3, 2},
  };
  for (const auto &c : rows) {
    std::vector<int32_t> to(size_t(width + 1) * 3, kUnwritten);
    EXPECT_EQ(base.copyBandRow(to.data(), c.sampleStride, c.subband, c.row, c.x0, c.x1), QV_STATUS_MG3_BAD_REQUEST)
        << c.what;
  }
  const struct {
    const char *what;
    int32_t subband, y0, y1;
    size_t stride;
  } rects[] = {
      {"a subband the image lacks", 9, 0, 1, stride},
      {"rows below the subband", 0, height - 2, height, stride},
      {"a destination narrower than the columns", 0, 0, 1, columnOffset + 9},
  };
  for (const auto &c : rects)
    EXPECT_EQ(base.copyRect(out, 1, c.y0, 10, c.y1, c.subband, c.stride, columnOffset, 0), QV_STATUS_MG3_BAD_REQUEST)
        << c.what;
}
