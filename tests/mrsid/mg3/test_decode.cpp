// Whole MG3 images decoded through the single-image reader: the hand-worked golden file, lossless round
// trips through the test writer at every level, window and subblock size, the clamp to the image's
// range and the sample type's, and the refusals of scenes and images the decoder cannot deliver.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "AllocationCap.h"
#include "MG3DecodeFixture.h"
#include "MG3GoldenFile.h"
#include "MG3LosslessImage.h"
#include "QVMath.h"

using namespace Quovane;
using namespace mg3test;

namespace {

struct Kind {
  const char *name;
  uint8_t precision;
  int32_t low, high;
  uint8_t colorSpace;
  uint16_t bands;
  uint8_t transform;
  PlanesetFormat planeset;
  int32_t memoryUsage;
};

const Kind kKinds[] = {
    {"grey u8", 8, 0, 255, 1, 1, 1, {5, 0, 0, false}, 1},
    {"grey u16", 16, 0, 65535, 1, 1, 1, {1, 2, 0, false}, 1},
    {"grey s8", 7, -128, 127, 1, 1, 1, {1, 3, 1, false}, 3},
    {"grey s16", 15, -32768, 32767, 1, 1, 1, {5, 2, 1, true}, 1},
    {"RGB, code 1", 8, 0, 255, 10, 3, 1, {1, 0, 0, false}, 1},
    {"RGB, code 10", 8, 0, 255, 10, 3, 10, {1, 2, 0, false}, 2},
    {"CMYK, code 13", 8, 0, 255, 11, 4, 13, {5, 0, 1, false}, 4},
};

LosslessImage imageOf(const Kind &k, int32_t width, int32_t height, uint8_t levels, uint16_t subblock,
                      std::mt19937 &rng) {
  LosslessImage image;
  image.header.width = width;
  image.header.height = height;
  image.header.levels = levels;
  image.header.subblockSize = subblock;
  image.header.precision = k.precision;
  image.header.minimum = k.low;
  image.header.maximum = k.high;
  image.header.colorSpace = k.colorSpace;
  image.header.transform = k.transform;
  image.planeset = k.planeset;
  // Smooth gradients with noise, so that high bands are small and low bands carry the image.
  std::uniform_int_distribution<int32_t> noise(-6, 6);
  for (uint16_t b = 0; b < k.bands; ++b) {
    Plane p(width, height);
    const int64_t span = int64_t(k.high) - k.low;
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        const int64_t v = k.low + span * (x + 2 * y + 7 * b) / (width + 2 * height + 28) + noise(rng);
        p.at(x, y) = int32_t(std::min<int64_t>(std::max<int64_t>(v, k.low), k.high));
      }
    image.pixels.push_back(p);
  }
  // Raw planes in places, so that both plane kinds meet in one band.
  if (k.transform == 13)
    image.choice = [](uint8_t, uint32_t subblock, uint16_t) {
      return PlaneChoice{31, subblock % 2 ? 0xF0000000u : 0u};
    };
  return image;
}

struct SceneWindow {
  const char *name;
  int32_t x, y, w, h;
};

std::vector<SceneWindow> windowsOf(int32_t w, int32_t h) {
  return {{"whole", 0, 0, w, h},
          {"odd first row", 0, 1, w, h - 1},
          {"33 rows", 0, std::min(2, h - 33 < 2 ? 0 : 2), w, std::min(33, h)},
          {"interior", w / 4, h / 4, std::max(1, w / 2), std::max(1, h / 2)}};
}

}  // namespace

// The hand-worked golden file, as literal bytes: pixel (x, y) is x + 4y.
TEST(MG3Decode, GoldenFileDecodesToItsPixels) {
  MG3DecodeFixture f;
  ASSERT_EQ(kGolden.size(), 95u);
  ASSERT_EQ(f.open(kGolden), QV_STATUS_SUCCESS);
  DecodedScene out;
  ASSERT_EQ(f.read(MG3DecodeFixture::scene(0, 0, 4, 4, 0), out), QV_STATUS_SUCCESS);
  std::vector<int32_t> expected(16);
  for (int32_t i = 0; i < 16; ++i) expected[i] = i;
  EXPECT_EQ(out.bands[0], expected);
  // Enlarged twice: the image's own samples at even positions, the rounded means (halves to even)
  // between them, and the last column repeated.
  ASSERT_EQ(f.read(MG3DecodeFixture::scene(0, 0, 8, 8, -1), out), QV_STATUS_SUCCESS);
  EXPECT_EQ(std::vector<int32_t>(out.bands[0].begin(), out.bands[0].begin() + 8),
            (std::vector<int32_t>{0, 0, 1, 2, 2, 2, 3, 3}));
  EXPECT_EQ(out.bands[0][2 * 8 + 4], 6);
}

// Every kind of image, levels 0, 1 and 3, subblock sizes 4, 32 and 64, four windows at every level from
// full size down to the lowest, and enlarged twice.
TEST(MG3Decode, LosslessRoundTripsAtEveryLevel) {
  std::mt19937 rng(12);
  const int32_t width = 70, height = 53;
  int reads = 0;
  for (const Kind &k : kKinds) {
    for (uint8_t levels : {0, 1, 3}) {
      for (uint16_t subblock : {4, 32, 64}) {
        SCOPED_TRACE(::testing::Message() << k.name << ", " << int(levels) << " levels, S " << subblock);
        const LosslessImage image = imageOf(k, width, height, levels, subblock, rng);
        const Coefficients analysed = analyseImage(image);
        MG3DecodeFixture f;
        ASSERT_EQ(f.open(writeLosslessFile(image), k.memoryUsage), QV_STATUS_SUCCESS);
        f.reader().setStripHeight(16);
        for (int level = -1; level <= levels; ++level) {
          const Size s = sizeAtLevel(width, height, level);
          std::vector<Plane> expected;
          for (uint16_t b = 0; b < k.bands; ++b) expected.push_back(expectedAtLevel(image, analysed, b, level));
          if (level == 0) {
            for (uint16_t b = 0; b < k.bands; ++b) ASSERT_EQ(expected[b].values, image.pixels[b].values);
          }
          for (const SceneWindow &w : windowsOf(s.width, s.height)) {
            SCOPED_TRACE(::testing::Message() << "level " << level << ", " << w.name);
            DecodedScene out;
            ASSERT_EQ(f.read(MG3DecodeFixture::scene(w.x, w.y, w.w, w.h, level), out), QV_STATUS_SUCCESS);
            for (uint16_t b = 0; b < k.bands; ++b)
              ASSERT_EQ(out.bands[b], clampedWindow(expected[b], w.x, w.y, w.w, w.h, k.low, k.high)) << "band " << b;
            if (w.h == 33) {
              EXPECT_EQ(f.reader().getDecoderTool()->getStripCount(), 3u);
            }
            ++reads;
          }
        }
      }
    }
  }
  EXPECT_GT(reads, 700);
}

// Residual subbands that are not zero: every level adds its own, a reduced level adds the next finer
// one's, and the lowest level is subband 0 alone.
TEST(MG3Decode, ResidualSubbandsAreAdded) {
  std::mt19937 rng(2);
  LosslessImage image = imageOf(kKinds[1], 41, 37, 3, 8, rng);
  image.residuals = Residuals::kSome;
  const Coefficients analysed = analyseImage(image);
  ASSERT_NE(analysed[0][1].values, std::vector<int32_t>(analysed[0][1].values.size(), 0));
  MG3DecodeFixture f;
  ASSERT_EQ(f.open(writeLosslessFile(image)), QV_STATUS_SUCCESS);
  for (int level = -1; level <= 3; ++level) {
    const Size s = sizeAtLevel(41, 37, level);
    DecodedScene out;
    ASSERT_EQ(f.read(MG3DecodeFixture::scene(0, 0, s.width, s.height, level), out), QV_STATUS_SUCCESS) << level;
    EXPECT_EQ(out.bands[0],
              clampedWindow(expectedAtLevel(image, analysed, 0, level), 0, 0, s.width, s.height, 0, 65535))
        << level;
  }
  DecodedScene out;
  ASSERT_EQ(f.read(MG3DecodeFixture::scene(0, 0, 6, 5, 3), out), QV_STATUS_SUCCESS);
  EXPECT_EQ(out.bands[0], clampedWindow(analysed[0][0], 0, 0, 6, 5, 0, 65535));
}

// A crop file codes only what its region needs; the region decodes to the source's pixels there.
TEST(MG3Decode, CropRegionDecodesToTheSource) {
  std::mt19937 rng(21);
  LosslessImage image = imageOf(kKinds[0], 64, 48, 2, 8, rng);
  image.header.crop = ImageHeader::Crop{9, 5, 50, 40, 0};
  const Coefficients analysed = analyseImage(image);
  MG3DecodeFixture f;
  ASSERT_EQ(f.open(writeLosslessFile(image)), QV_STATUS_SUCCESS);
  ASSERT_EQ(f.reader().getWidth(), 42u);
  DecodedScene out;
  ASSERT_EQ(f.read(MG3DecodeFixture::scene(0, 0, 42, 36, 0), out), QV_STATUS_SUCCESS);
  EXPECT_EQ(out.bands[0], clampedWindow(image.pixels[0], 9, 5, 42, 36, 0, 255));
  ASSERT_EQ(f.read(MG3DecodeFixture::scene(1, 1, 20, 17, 1), out), QV_STATUS_SUCCESS);
  EXPECT_EQ(out.bands[0], clampedWindow(expectedAtLevel(image, analysed, 0, 1), 4 + 1, 2 + 1, 20, 17, 0, 255));
}

// Values beyond the header's range come out as its ends; a header range wider than the sample type is
// held to the type, so 300 in an 8-bit image is 255, not 44.
TEST(MG3Decode, OutputIsClampedToRangeAndType) {
  const struct {
    const char *name;
    uint8_t precision;
    int32_t low, high;
    std::vector<int32_t> source, expected;
  } rows[] = {
      {"u8 range 10..200", 8, 10, 200, {0, 5, 10, 100, 200, 255, 300, -4}, {10, 10, 10, 100, 200, 200, 200, 10}},
      {"u8 range wider than the type",
       8,
       -50,
       300,
       {-7, 0, 255, 256, 300, 301, 1000, 77},
       {0, 0, 255, 255, 255, 255, 255, 77}},
      {"s8", 7, -128, 127, {-200, -128, -1, 0, 127, 128, 500, 3}, {-128, -128, -1, 0, 127, 127, 127, 3}},
      {"s16 range -100..100",
       15,
       -100,
       100,
       {-32768, -101, -100, 0, 100, 101, 32767, 5},
       {-100, -100, -100, 0, 100, 100, 100, 5}},
      {"u16 range wider than the type",
       16,
       -5,
       70000,
       {-1, 0, 65535, 65536, 69999, 12, 13, 14},
       {0, 0, 65535, 65535, 65535, 12, 13, 14}},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    LosslessImage image;
    image.header.width = 4;
    image.header.height = 3;
    image.header.subblockSize = 4;
    image.header.precision = r.precision;
    image.header.minimum = r.low;
    image.header.maximum = r.high;
    Plane p(4, 3);
    for (size_t i = 0; i < p.values.size(); ++i) p.values[i] = r.source[i % r.source.size()];
    image.pixels = {p};
    MG3DecodeFixture f;
    ASSERT_EQ(f.open(writeLosslessFile(image)), QV_STATUS_SUCCESS);
    DecodedScene out;
    ASSERT_EQ(f.read(MG3DecodeFixture::scene(0, 0, 4, 2, 0), out), QV_STATUS_SUCCESS);
    EXPECT_EQ(out.bands[0], r.expected);
  }
}

TEST(MG3Decode, RefusesWhatCannotBeDecoded) {
  std::mt19937 rng(1);
  const auto fileWith = [&](const std::function<void(LosslessImage &)> &change) {
    LosslessImage image = imageOf(kKinds[0], 8, 8, 2, 4, rng);
    change(image);
    return writeLosslessFile(image);
  };
  const struct {
    const char *name;
    std::function<void(LosslessImage &)> change;
    int level;
    QVStatusCode status;
  } rows[] = {
      {"32-bit samples", [](LosslessImage &i) { i.header.precision = 32, i.header.maximum = 1000; }, 0,
       QV_STATUS_UNSUPPORTED_DATATYPE},
      {"signed 32-bit samples", [](LosslessImage &i) { i.header.precision = 31; }, 0, QV_STATUS_UNSUPPORTED_DATATYPE},
      {"reserved2 set", [](LosslessImage &i) { i.header.reserved2 = 1; }, 0, QV_STATUS_MG3_BAD_REQUEST},
      {"reserved3 set", [](LosslessImage &i) { i.header.reserved3 = 1; }, 0, QV_STATUS_MG3_BAD_REQUEST},
      {"a level two samples wide", [](LosslessImage &) {}, 2, QV_STATUS_MG3_BAD_REQUEST},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    MG3DecodeFixture f;
    ASSERT_EQ(f.open(fileWith(r.change)), QV_STATUS_SUCCESS);
    const Size s = sizeAtLevel(8, 8, r.level);
    DecodedScene out;
    EXPECT_EQ(f.read(MG3DecodeFixture::scene(0, 0, s.width, s.height, r.level), out), r.status);
    // The reader stays usable: the same refusal again, never a crash.
    EXPECT_EQ(f.read(MG3DecodeFixture::scene(0, 0, s.width, s.height, r.level), out), r.status);
  }
  // Memory usage outside 1 to 4 is refused at the first decode.
  MG3DecodeFixture f;
  ASSERT_EQ(f.open(fileWith([](LosslessImage &) {}), 7), QV_STATUS_SUCCESS);
  DecodedScene out;
  EXPECT_EQ(f.read(MG3DecodeFixture::scene(0, 0, 8, 8, 0), out), QV_STATUS_BAD_MEMORY_USAGE);
}

// A fractional scene whose whole pixels reach one column past the image is refused or decoded exactly,
// never delivered sheared (the sanitizer build catches a read past a buffer).
TEST(MG3Decode, FractionalSceneAtTheEdge) {
  std::mt19937 rng(3);
  const LosslessImage image = imageOf(kKinds[0], 100, 20, 1, 8, rng);
  MG3DecodeFixture f;
  ASSERT_EQ(f.open(writeLosslessFile(image)), QV_STATUS_SUCCESS);
  for (const QVIScene &scene : {QVIScene(0.49, 0, 100.1, 20, 1), QVIScene(0.2, 0.3, 99.7, 19.6, 1),
                                QVIScene(96.6, 0, 3.9, 20, 1), QVIScene(47.6, 0, 2.8, 10.2, 0.5)}) {
    DecodedScene out;
    const QVStatusCode status = f.read(scene, out);
    if (status != QV_STATUS_SUCCESS) continue;
    const Plane expected = expectedAtLevel(image, analyseImage(image), 0, QVMath::magToLevel(scene.getMag()));
    EXPECT_EQ(out.bands[0], clampedWindow(expected, scene.getUpperLeftColInt(), scene.getUpperLeftRowInt(), out.width,
                                          out.height, 0, 255));
  }
}

// The memory model and stream buffers change how planes are found, never the pixels.
TEST(MG3Decode, MemoryModelsAndStreamBuffersGiveTheSamePixels) {
  std::mt19937 rng(14);
  Kind kind = kKinds[5];
  const LosslessImage image = imageOf(kind, 50, 44, 2, 8, rng);
  const Bytes file = writeLosslessFile(image);
  std::vector<std::vector<int32_t>> first;
  for (const char *model : {"full", "partial", "default"}) {
    for (bool buffers : {false, true}) {
      setenv("QV_MG3_MEMORY_MODEL", model, 1);
      if (buffers)
        setenv("MG3_USE_STREAM_BUFFERS", "1", 1);
      else
        unsetenv("MG3_USE_STREAM_BUFFERS");
      MG3DecodeFixture f;
      ASSERT_EQ(f.open(file), QV_STATUS_SUCCESS);
      DecodedScene out;
      ASSERT_EQ(f.read(MG3DecodeFixture::scene(0, 0, 50, 44, 0), out), QV_STATUS_SUCCESS);
      EXPECT_EQ(f.reader().getPlaneSource()->getMemoryModel(),
                std::string(model) == "partial" ? MG3_MEMORY_MODEL_PARTIAL : MG3_MEMORY_MODEL_FULL);
      for (uint16_t b = 0; b < 3; ++b) EXPECT_EQ(out.bands[b], image.pixels[b].values) << model << buffers;
    }
  }
  unsetenv("QV_MG3_MEMORY_MODEL");
  unsetenv("MG3_USE_STREAM_BUFFERS");
}
