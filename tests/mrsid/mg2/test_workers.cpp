// MG2 code blocks decoded side by side. Whatever the number of workers, every read gives the pixels of
// the serial path: grey, dithered grey and RGB, at reduced and enlarged levels, over regions and strips
// that start inside the image, and of an image whose last code block runs over padding. A damaged code
// block or the interrupt stops a strip with the serial path's status, leaves the same strip to come,
// and the retry that follows answers as the serial one; code blocks damaged byte by byte fail or decode
// as on the serial path.
// Groups whose work would not pay for waking the workers stay on the decoding thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "DamagedCopies.h"
#include "MG2Fixtures.h"
#include "MrSIDSamples.h"
#include "QVIInterruptDelegate.h"
#include "QVWorkerPool.h"
#include "mg2/decode/MG2Decoder.h"
#include "mg2/format/MG2FileDBInfo.h"
#include "mg2/transform/MG2DitherTable.h"

using namespace Quovane;
using namespace MG2Test;

namespace {

// Every group is handed to the workers, however little work it holds, so that these small images are
// decoded side by side.
constexpr uint64_t kEveryGroup = 0;

const uint32_t kWorkers[] = {2, 3, 8};

struct ImageCase {
  const char *name;
  std::vector<uint8_t> bytes;
};

std::vector<ImageCase> imageCases() {
  MG2EncodeOptions grey = options(3);
  grey.layout.blockWidth = grey.layout.blockHeight = 32;
  grey.layout.codeBlockWidth = grey.layout.codeBlockHeight = 8;
  MG2EncodeOptions dithered = options(2, false);
  dithered.ditherTable = &mg2DitherTable.values[0][0];
  dithered.ditherColumn = 5;
  dithered.ditherRow = 9;
  MG2EncodeOptions rgb = options(2);
  rgb.layout.codeBlockWidth = 16;
  rgb.layout.codeBlockHeight = 8;
  // Without a metadata block the last code block runs to the end of the file, over the padding: the
  // decoding thread decodes it from what its symbols take, and its unit only places it.
  MG2EncodeOptions bare = dithered;
  bare.layout.metadata.clear();
  std::vector<uint8_t> padded = writeMG2Image(randomImage(70, 59, 1, 4), bare);
  padded.resize(padded.size() + (256 << 10));
  return {{"grey, 3 levels, 32 x 32 blocks of 8 x 8 code blocks", writeMG2Image(randomImage(101, 77, 1, 1), grey)},
          {"dithered grey, 2 levels", writeMG2Image(randomImage(70, 59, 1, 2), dithered)},
          {"RGB, 2 levels", writeMG2Image(randomImage(90, 64, 3, 3), rgb)},
          {"dithered grey without metadata, padded with zeros", padded}};
}

struct Read {
  int32_t x, y, w, h, level;
  uint32_t stripHeight;
};

std::vector<Read> readsOf(int32_t width, int32_t height) {
  const auto at = [](int32_t size, int32_t level) { return ((size - 1) >> level) + 1; };
  return {{0, 0, width, height, 0, 64},
          {0, 0, width, height, 0, 7},
          {width / 4 + 1, height / 3 | 1, width / 2, height / 2, 0, 5},
          {0, 0, at(width, 1), at(height, 1), 1, 6},
          {1, 3, at(width, 2) - 2, at(height, 2) - 4, 2, 4},
          {width / 2 + 1, 5, width / 2, height / 2, -1, 16}};
}

// The reads of the file on the pool; each read of a file that does not open answers the open's status.
std::vector<Decoded> readAll(const std::vector<uint8_t> &bytes, const std::vector<Read> &reads, QVWorkerPool &pool) {
  QVWorkerPool::Scope scope(pool);
  OpenImage open(bytes);
  std::vector<Decoded> out;
  for (const Read &r : reads) {
    if (open.status != QV_STATUS_SUCCESS) {
      out.emplace_back();
      out.back().status = open.status;
      continue;
    }
    const double mag = r.level >= 0 ? 1.0 / double(1u << r.level) : double(1u << -r.level);
    out.push_back(decodeScene(*open.reader, QVIScene(r.x, r.y, r.w, r.h, mag), QVI_SAMPLE_UINT8, r.stripHeight));
  }
  return out;
}

std::vector<Decoded> readAll(const std::vector<uint8_t> &bytes, const std::vector<Read> &reads, uint32_t workers,
                             uint64_t handOff = kEveryGroup, uint64_t *groupsHandedOut = nullptr) {
  QVWorkerPool pool(workers, handOff);
  std::vector<Decoded> out = readAll(bytes, reads, pool);
  if (groupsHandedOut) *groupsHandedOut = pool.getGroupsHandedOut();
  return out;
}

// The samples' smooth pattern with some texture, one plane per band.
MG2SourceImage patternImage(uint32_t width, uint32_t height, uint16_t bands) {
  MG2SourceImage image{width, height, std::vector<std::vector<double>>(bands), 255.0};
  for (uint16_t b = 0; b < bands; ++b) {
    const std::vector<int32_t> values = sidsamples::pattern(width, height, b, 255);
    image.planes[b].assign(values.begin(), values.end());
  }
  return image;
}

// Answers QV_STATUS_SUCCESS until the given call and asks to stop from then on.
class StopAt : public QVIInterruptDelegate {
 public:
  explicit StopAt(int call) : left_(call) {}
  QVStatusCode getInterrupt() override { return left_-- <= 0 ? QV_STATUS_FAILURE : QV_STATUS_SUCCESS; }

 private:
  int left_;
};

// What a decoder answers strip by strip over the whole image, a failed strip tried once more.
struct StripRun {
  std::vector<QVStatusCode> statuses;
  std::vector<uint32_t> nextStrips;
  std::vector<double> pixels;

  bool operator==(const StripRun &o) const {
    return statuses == o.statuses && nextStrips == o.nextStrips && pixels == o.pixels;
  }
};

StripRun runStrips(const std::vector<uint8_t> &bytes, int stopAt, uint32_t workers) {
  QVWorkerPool pool(workers, kEveryGroup);
  QVWorkerPool::Scope scope(pool);
  OpenImage open(bytes);
  EXPECT_EQ(open.status, QV_STATUS_SUCCESS);
  StopAt stop(stopAt);
  MG2Decoder decoder(const_cast<MG2FileDBInfo &>(*open.reader->getDatabase()), stopAt >= 0 ? &stop : nullptr);
  EXPECT_EQ(decoder.initialize(), QV_STATUS_SUCCESS);
  const int32_t width = int32_t(open.reader->getDatabase()->getWidth());
  const int32_t height = int32_t(open.reader->getDatabase()->getHeight());
  EXPECT_EQ(decoder.beginDecode({0, 0, width - 1, height - 1}, 0, 9), QV_STATUS_SUCCESS);
  const QVIPixel pixel(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT8);
  QVIRasterBuffer buffer(pixel, uint32_t(width), 9, nullptr);
  StripRun run;
  bool retried = false;
  while (decoder.getNextStrip() < decoder.getNumStrips()) {
    const QVStatusCode status = decoder.decodeStrip(buffer);
    run.statuses.push_back(status);
    run.nextStrips.push_back(decoder.getNextStrip());
    if (status != QV_STATUS_SUCCESS) {
      if (retried) break;
      retried = true;
      continue;
    }
    for (uint32_t y = 0; y < buffer.getNumRows(); ++y)
      for (uint32_t x = 0; x < buffer.getNumCols(); ++x)
        run.pixels.push_back(*static_cast<const uint8_t *>(buffer.getWindowSamplePtr(x, y, 0)));
  }
  EXPECT_EQ(decoder.endDecode(), QV_STATUS_SUCCESS);
  return run;
}

// The bytes with the k-th code block's FF A3 broken (k from 0), or unchanged when there is none.
std::vector<uint8_t> withBrokenCodeBlock(std::vector<uint8_t> bytes, int k) {
  for (size_t i = 30; i + 1 < bytes.size(); ++i) {
    if (bytes[i] != 0xFF || bytes[i + 1] != 0xA3) continue;
    if (k-- == 0) {
      bytes[i + 1] = 0xA4;
      break;
    }
  }
  return bytes;
}

}  // namespace

TEST(MG2Workers, EveryReadGivesTheSerialPixels) {
  for (const ImageCase &c : imageCases()) {
    SCOPED_TRACE(c.name);
    OpenImage open(c.bytes);
    ASSERT_EQ(open.status, QV_STATUS_SUCCESS);
    const std::vector<Read> reads =
        readsOf(int32_t(open.reader->getDatabase()->getWidth()), int32_t(open.reader->getDatabase()->getHeight()));
    const std::vector<Decoded> serial = readAll(c.bytes, reads, 1);
    for (uint32_t workers : kWorkers) {
      SCOPED_TRACE(::testing::Message() << workers << " workers");
      const std::vector<Decoded> side = readAll(c.bytes, reads, workers);
      for (size_t i = 0; i < reads.size(); ++i) {
        ASSERT_EQ(serial[i].status, QV_STATUS_SUCCESS) << "read " << i;
        EXPECT_EQ(side[i].status, serial[i].status) << "read " << i;
        EXPECT_EQ(side[i].samples, serial[i].samples) << "read " << i;
      }
    }
  }
}

// With the pool's own hand-off, a group goes to the workers only when its work pays for waking them: the
// strips of an image two columns wide that claims 65,538 rows (a damaged height) keep every group on the
// decoding thread, while the code blocks and conversions of a 256 x 256 RGB image go out. Both give the
// serial pixels.
TEST(MG2Workers, OnlyGroupsWorthTheirHandOffGoToTheWorkers) {
  std::vector<uint8_t> tall = sidsamples::writeMG2Sample({2, 2, 1, 1, 0});
  // The height field, big-endian after the magic, version bytes, band count, levels and width.
  tall[20] = 0x01;
  const struct {
    const char *name;
    std::vector<uint8_t> bytes;
    Read read;
    bool handedOut;
  } cases[] = {
      {"two columns claiming 65,538 rows", tall, {0, 0, 2, 65538, 0, 64}, false},
      {"256 x 256 RGB", writeMG2Image(randomImage(256, 256, 3, 4), options(2)), {0, 0, 256, 256, 0, 64}, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Decoded> serial = readAll(c.bytes, {c.read}, 1);
    ASSERT_EQ(serial[0].status, QV_STATUS_SUCCESS);
    uint64_t handedOut = 0;
    const std::vector<Decoded> side = readAll(c.bytes, {c.read}, 8, QVWorkerPool::kHandOffWork, &handedOut);
    EXPECT_EQ(side[0].status, serial[0].status);
    EXPECT_EQ(side[0].samples, serial[0].samples);
    EXPECT_EQ(handedOut > 0, c.handedOut) << handedOut << " groups handed out";
  }
}

TEST(MG2Workers, FailuresAnswerAsTheSerialPath) {
  MG2EncodeOptions o = options(2);
  o.layout.codeBlockWidth = o.layout.codeBlockHeight = 8;
  const std::vector<uint8_t> bytes = writeMG2Image(randomImage(60, 50, 1, 8), o);
  const struct {
    const char *name;
    std::vector<uint8_t> bytes;
    int stopAt;
  } cases[] = {
      {"nothing fails", bytes, -1},
      {"the first code block is damaged", withBrokenCodeBlock(bytes, 0), -1},
      {"a code block deep in the image is damaged", withBrokenCodeBlock(bytes, 40), -1},
      {"two damaged code blocks", withBrokenCodeBlock(withBrokenCodeBlock(bytes, 25), 9), -1},
      {"the interrupt at the first question", bytes, 0},
      {"the interrupt inside the second strip", bytes, 61},
      {"the interrupt before a damaged code block", withBrokenCodeBlock(bytes, 30), 9},
      {"a damaged code block before the interrupt", withBrokenCodeBlock(bytes, 3), 200},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const StripRun serial = runStrips(c.bytes, c.stopAt, 1);
    ASSERT_FALSE(serial.statuses.empty());
    for (uint32_t workers : kWorkers) {
      SCOPED_TRACE(::testing::Message() << workers << " workers");
      const StripRun side = runStrips(c.bytes, c.stopAt, workers);
      EXPECT_EQ(side.statuses, serial.statuses);
      EXPECT_EQ(side.nextStrips, serial.nextStrips);
      EXPECT_TRUE(side == serial);
    }
  }
}

// Every byte of the code blocks of a small image swapped with the next byte, and flipped bit by bit: each
// damaged file fails or decodes on a pool that hands every group out as on the serial path, with the same
// statuses and samples, over the whole image, a region read in short strips and the next level.
namespace {

struct DamagedCodeBlocksCase {
  const char *name;
  MG2SourceImage image;
  MG2EncodeOptions options;
};

void PrintTo(const DamagedCodeBlocksCase &c, std::ostream *os) { *os << c.name; }

class MG2DamagedCodeBlocks : public ::testing::TestWithParam<DamagedCodeBlocksCase> {};

DamagedCodeBlocksCase damagedGrey() {
  MG2EncodeOptions o = options(2);
  o.layout.blockWidth = o.layout.blockHeight = 8;
  o.layout.codeBlockWidth = o.layout.codeBlockHeight = 4;
  return {"GreyNoiseTwoLevels", randomImage(12, 11, 1, 5), o};
}

DamagedCodeBlocksCase damagedRgb() {
  MG2EncodeOptions o = options(1);
  o.layout.codeBlockWidth = o.layout.codeBlockHeight = 4;
  return {"SmoothRgbOneLevel", patternImage(9, 8, 3), o};
}

}  // namespace

TEST_P(MG2DamagedCodeBlocks, ReadAsTheSerialPath) {
  const DamagedCodeBlocksCase &c = GetParam();
  std::vector<size_t> codeBlocks;
  const std::vector<uint8_t> bytes = writeMG2Image(c.image, c.options, &codeBlocks);
  ASSERT_FALSE(codeBlocks.empty());
  const int32_t w = int32_t(c.image.width), h = int32_t(c.image.height);
  const std::vector<Read> reads = {
      {0, 0, w, h, 0, 64}, {3, 2, w - 5, h - 5, 0, 3}, {0, 0, (w + 1) / 2, (h + 1) / 2, 1, 4}};
  QVWorkerPool serialPool(1), side(3, kEveryGroup);
  for (const Decoded &d : readAll(bytes, reads, serialPool)) ASSERT_EQ(d.status, QV_STATUS_SUCCESS);
  int failed = 0, copies = 0;
  forEachDamagedCopy(bytes, codeBlocks, [&](const std::string &damage, const std::vector<uint8_t> &damaged) {
    if (HasFatalFailure()) return;
    ++copies;
    const std::vector<Decoded> serial = readAll(damaged, reads, serialPool);
    if (std::any_of(serial.begin(), serial.end(), [](const Decoded &d) { return d.status != 0; })) ++failed;
    const std::vector<Decoded> workers = readAll(damaged, reads, side);
    for (size_t i = 0; i < reads.size(); ++i) {
      ASSERT_EQ(workers[i].status, serial[i].status) << damage << ", read " << i;
      ASSERT_EQ(workers[i].samples, serial[i].samples) << damage << ", read " << i;
    }
  });
  // The damage is of both kinds: some copies fail, others decode.
  EXPECT_GT(failed, 0);
  EXPECT_LT(failed, copies);
}

INSTANTIATE_TEST_SUITE_P(Images, MG2DamagedCodeBlocks, ::testing::Values(damagedGrey(), damagedRgb()),
                         [](const ::testing::TestParamInfo<DamagedCodeBlocksCase> &info) {
                           return std::string(info.param.name);
                         });
