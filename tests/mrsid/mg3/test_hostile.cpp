// Decoding hostile and damaged MG3 files under the sanitizers: huge claimed geometry over a tiny file,
// band counts beyond 32767, coefficients at the ends of the 32-bit range, damaged plane data, and
// requests the decoder tool must refuse rather than serve sheared or past its buffers.
#include <gtest/gtest.h>

#include <random>

#include "AllocationCap.h"
#include "MG3DecodeFixture.h"
#include "MG3LosslessImage.h"
#include "mg3/decode/MG3FileSimpleDecoderTool.h"

using namespace Quovane;
using namespace mg3test;

namespace {

// A file whose planeset stores nothing: one run of absent planes over every slot.
Bytes emptyFile(const ImageHeader &h) {
  const Geometry g = Geometry::of(h);
  const uint64_t slots = g.subblockCount() * 32 * h.bands;
  FileBuilder b;
  b.packet(headerPacket(0), headerPayload(h));
  b.packet(planesetPacket(0, 1), planesetPayload(5, 0, packedInteger(false, false, slots, true)));
  return b.bytes();
}

LosslessImage gradient(int32_t width, int32_t height, uint8_t levels, uint16_t subblock) {
  LosslessImage image;
  image.header.width = width;
  image.header.height = height;
  image.header.levels = levels;
  image.header.subblockSize = subblock;
  Plane p(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) p.at(x, y) = (3 * x + 5 * y) % 256;
  image.pixels = {p};
  return image;
}

}  // namespace

// Files of a few dozen bytes whose planesets store nothing: 4194304 x 4194304 samples decode a scene
// from strips over its own columns only, and a band count above 32767 is read as unsigned; all within
// the allocation cap, every sample the image's minimum.
TEST(MG3Hostile, HostileGeometryOverEmptyPlanesets) {
  const struct {
    const char *name;
    uint32_t side;
    uint8_t levels;
    uint16_t subblock, bands;
    int32_t x, y, w, h;
    int level;
  } rows[] = {
      {"huge image", 1u << 22, 3, 64, 1, 2000000, 3000000, 70, 40, 0},
      {"huge image at 1/4", 1u << 22, 3, 64, 1, 1000, 1000, 50, 30, 2},
      {"40000 bands", 3, 0, 4, 40000, 0, 0, 3, 3, 0},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    ImageHeader h;
    h.width = h.height = r.side;
    h.levels = r.levels;
    h.subblockSize = r.subblock;
    h.bands = r.bands;
    h.colorSpace = r.bands == 1 ? 1 : 5;
    h.minimum = 7;
    MG3DecodeFixture f;
    ASSERT_EQ(f.open(emptyFile(h)), QV_STATUS_SUCCESS);
    DecodedScene out;
    ASSERT_EQ(f.read(MG3DecodeFixture::scene(r.x, r.y, r.w, r.h, r.level), out), QV_STATUS_SUCCESS);
    ASSERT_EQ(out.bands.size(), r.bands);
    EXPECT_EQ(out.bands[r.bands - 1], std::vector<int32_t>(size_t(r.w) * r.h, 7));
  }
}

// Coefficients of the largest magnitude in every subband: the synthesis wraps in 32 bits instead of
// overflowing, and the output stays inside the range.
TEST(MG3Hostile, ExtremeCoefficientsStayDefined) {
  MG3ImageContent content;
  content.header.width = 19;
  content.header.height = 17;
  content.header.levels = 2;
  content.header.subblockSize = 8;
  content.coefficients = zeroCoefficients(content.header);
  int i = 0;
  for (auto &subband : content.coefficients)
    for (int32_t &v : subband[0]) v = (i++ % 3) ? 2147483647 : -2147483647;
  MG3DecodeFixture f;
  ASSERT_EQ(f.open(writeMG3File(content)), QV_STATUS_SUCCESS);
  for (int level = -1; level <= 2; ++level) {
    const Size s = sizeAtLevel(19, 17, level);
    DecodedScene out;
    EXPECT_EQ(f.read(MG3DecodeFixture::scene(0, 0, s.width, s.height, level), out), QV_STATUS_SUCCESS) << level;
  }
}

// Damaged plane data: every cut of the file and flipped bytes in its planes end in a status or in
// some pixels, never in a crash or an unbounded allocation.
TEST(MG3Hostile, DamagedPlanesFailCleanly) {
  const Bytes file = writeLosslessFile(gradient(40, 30, 2, 8));
  int refused = 0;
  for (size_t cut = file.size() - 1; cut > file.size() / 2; cut -= 7) {
    MG3DecodeFixture f;
    DecodedScene out;
    if (f.open(Bytes(file.begin(), file.begin() + cut)) != QV_STATUS_SUCCESS ||
        f.read(MG3DecodeFixture::scene(0, 0, 40, 30, 0), out) != QV_STATUS_SUCCESS)
      ++refused;
  }
  EXPECT_GT(refused, 0);
  std::mt19937 rng(17);
  for (int round = 0; round < 60; ++round) {
    Bytes damaged = file;
    std::uniform_int_distribution<size_t> at(file.size() / 2, file.size() - 1);
    for (int n = 0; n < 4; ++n) damaged[at(rng)] ^= uint8_t(1 + rng() % 255);
    MG3DecodeFixture f;
    if (f.open(damaged) != QV_STATUS_SUCCESS) continue;
    DecodedScene out;
    f.read(MG3DecodeFixture::scene(0, 0, 40, 30, 0), out);
    f.read(MG3DecodeFixture::scene(3, 5, 20, 11, 1), out);
  }
}

// Geometry at the header's limits that still decodes: 63 levels over a tiny image, a subblock size far
// above the image, and the largest enlargement the reader offers.
TEST(MG3Hostile, GeometryAtTheLimits) {
  const struct {
    const char *name;
    LosslessImage image;
    int level;
  } rows[] = {
      {"63 levels", gradient(5, 4, 63, 4), 0},
      {"subblock size 65535", gradient(9, 7, 1, 65535), 0},
      {"enlarged 2^20 times", gradient(6, 5, 1, 4), -20},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    MG3DecodeFixture f;
    ASSERT_EQ(f.open(writeLosslessFile(r.image)), QV_STATUS_SUCCESS);
    const Size s = sizeAtLevel(r.image.header.width, r.image.header.height, r.level);
    DecodedScene out;
    ASSERT_EQ(f.read(MG3DecodeFixture::scene(0, 0, std::min(s.width, 9), std::min(s.height, 7), r.level), out),
              QV_STATUS_SUCCESS);
    // Enlargement keeps the image's own samples at the even positions of every level.
    EXPECT_EQ(out.bands[0][0], r.image.pixels[0].at(0, 0));
  }
}

// The decoder tool itself refuses a scene whose whole pixels leave the image, strips asked for
// without a scene or into a buffer of another shape, and magnifications whose level cannot be
// shifted, whatever the stage above checked.
TEST(MG3Hostile, DecoderToolRefusesBadRequests) {
  const LosslessImage image = gradient(100, 20, 1, 8);
  MG3DecodeFixture f;
  ASSERT_EQ(f.open(writeLosslessFile(image)), QV_STATUS_SUCCESS);
  DecodedScene out;
  ASSERT_EQ(f.read(MG3DecodeFixture::scene(0, 0, 100, 20, 0), out), QV_STATUS_SUCCESS);
  MG3FileSimpleDecoderTool &tool = *f.reader().getDecoderTool();
  const QVIPixel &pixel = *tool.getPixelProps();
  // The reader's strips are 64 rows: one strip holds the scene.
  QVIRasterBuffer buffer(pixel, 100, 20, nullptr);
  EXPECT_EQ(tool.decodeNextStrip(buffer, QVIScene(0, 0, 100, 20, 1)), QV_STATUS_MG3_BAD_REQUEST);
  EXPECT_EQ(tool.beginDecode(QVIScene(0.49, 0, 100.1, 20, 1)), QV_STATUS_MG3_BAD_REQUEST);
  EXPECT_EQ(tool.beginDecode(QVIScene(0, 0, 10, 10, 1e300)), QV_STATUS_MG3_COORDINATE_OVERFLOW);
  EXPECT_EQ(tool.beginDecode(QVIScene(0, 0, 10, 10, 0)), QV_STATUS_MG3_BAD_REQUEST);
  EXPECT_EQ(tool.beginDecode(QVIScene(0, 0, 10, 10, 0.125)), QV_STATUS_MG3_BAD_REQUEST);
  // A strip buffer one column short, then one of the right shape.
  ASSERT_EQ(tool.beginDecode(QVIScene(0, 0, 100, 20, 1)), QV_STATUS_SUCCESS);
  QVIRasterBuffer narrow(pixel, 99, 20, nullptr);
  EXPECT_EQ(tool.decodeNextStrip(narrow, QVIScene(0, 0, 99, 20, 1)), QV_STATUS_MG3_BAD_REQUEST);
  EXPECT_EQ(tool.decodeNextStrip(buffer, QVIScene(0, 0, 100, 20, 1)), QV_STATUS_MG3_BAD_REQUEST);
  EXPECT_EQ(tool.endDecode(), QV_STATUS_SUCCESS);
  ASSERT_EQ(tool.beginDecode(QVIScene(0, 0, 100, 20, 1)), QV_STATUS_SUCCESS);
  EXPECT_EQ(tool.decodeNextStrip(buffer, QVIScene(0, 0, 100, 20, 1)), QV_STATUS_SUCCESS);
  EXPECT_EQ(tool.endDecode(), QV_STATUS_SUCCESS);
}
