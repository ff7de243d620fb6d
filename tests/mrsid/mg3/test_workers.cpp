// MG3 subblocks decoded side by side. Whatever the number of workers, every read gives the pixels of the
// serial path and decodes the same subblocks, also when strips are decoded ahead across consecutive
// scenes; a failed plane read at a chosen subblock, or the interrupt after a chosen number of subblocks,
// stops the pipe at the same row with the same status as the serial path. A damaged planeset reads as on
// the serial path, whether its damage is refused or read: the planes of its subblocks are read in
// another order when strips are decoded ahead, and what a read answers never hangs on the reads before.
// Groups whose work would not pay for waking the workers stay on the decoding thread. And which rows and
// columns of each subband a scene's pipe reads, which choose the strips decoded ahead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "DamagedCopies.h"
#include "MG3DecodeFixture.h"
#include "MG3FilePlanes.h"
#include "MG3ImageWriter.h"
#include "MG3LosslessImage.h"
#include "MrSIDSamples.h"
#include "QVWorkerPool.h"
#include "mg3/decode/DecodeBase.h"
#include "mg3/decode/SubbandReach.h"
#include "mg3/transform/Pipe.h"

using namespace Quovane;
using namespace mg3test;

namespace {

// Every group is handed to the workers, however little work it holds, so that these small images are
// decoded side by side.
constexpr uint64_t kEveryGroup = 0;

const uint32_t kWorkers[] = {2, 3, 8};

LosslessImage imageOf(uint32_t width, uint32_t height, uint16_t bands, uint8_t precision, uint8_t levels,
                      uint16_t subblock) {
  LosslessImage image = sidsamples::mg3Sample(width, height, bands, precision, levels);
  image.header.subblockSize = subblock;
  return image;
}

// A grey image of 0s and 1s, one level, S 2: its subblocks store a plane or two of a byte or two each.
LosslessImage bitsImage(uint32_t width, uint32_t height) {
  LosslessImage image = imageOf(width, height, 1, 8, 1, 2);
  for (size_t i = 0; i < image.pixels[0].values.size(); ++i) image.pixels[0].values[i] = int32_t(i % 3 == 0);
  return image;
}

struct ImageCase {
  const char *name;
  LosslessImage image;
};

std::vector<ImageCase> imageCases() {
  return {{"grey u8, 3 levels, S 8", imageOf(150, 101, 1, 8, 3, 8)},
          {"RGB u8, 2 levels, S 8", imageOf(97, 75, 3, 8, 2, 8)},
          {"grey u16, 1 level, S 16", imageOf(83, 70, 1, 16, 1, 16)},
          {"RGB u16, 3 levels, S 4", imageOf(64, 61, 3, 16, 3, 4)}};
}

struct Read {
  int32_t x, y, w, h, level;
};

// Whole images at full size, reduced (as far as the image's levels go) and enlarged, regions that start
// on odd rows and columns, and runs of short scenes over the same columns as the adapter reads them.
std::vector<Read> readsOf(int32_t width, int32_t height, int32_t levels) {
  const auto at = [](int32_t size, int32_t level) { return ((size - 1) >> level) + 1; };
  const int32_t low = std::min(2, levels), lw = at(width, low), lh = at(height, low);
  std::vector<Read> reads = {{0, 0, width, height, 0},
                             {width / 5 + 1, height / 3 | 1, width / 2, height / 3, 0},
                             {0, 0, at(width, 1), at(height, 1), 1},
                             {1, 1, lw - 2, lh - 2, low},
                             {width / 2 + 1, 5, width / 2, height / 2, -1}};
  for (int32_t y = 3; y < height; y += 9) reads.push_back({0, y, width, std::min(9, height - y), 0});
  for (int32_t y = 1; y < at(height, 1); y += 7)
    reads.push_back({2, y, at(width, 1) - 2, std::min(7, at(height, 1) - y), 1});
  return reads;
}

struct Outcome {
  QVStatusCode opened = QV_STATUS_FAILURE;
  std::vector<DecodedScene> scenes;
  std::vector<QVStatusCode> statuses;
  uint64_t subblocks = 0;
  uint64_t groupsHandedOut = 0;
};

// The reads of a file on the pool, opened as the adapter opens it (with the given memory usage); none when
// it does not open.
Outcome readAll(const Bytes &file, const std::vector<Read> &reads, QVWorkerPool &pool, int32_t memoryUsage = 1) {
  QVWorkerPool::Scope scope(pool);
  Outcome outcome;
  MG3DecodeFixture f;
  outcome.opened = f.open(file, memoryUsage);
  if (outcome.opened != QV_STATUS_SUCCESS) return outcome;
  f.reader().setStripHeight(16);
  for (const Read &r : reads) {
    DecodedScene scene;
    outcome.statuses.push_back(f.read(MG3DecodeFixture::scene(r.x, r.y, r.w, r.h, r.level), scene));
    outcome.scenes.push_back(scene);
  }
  const MG3DecoderTool *tool = f.reader().getDecoderTool();
  if (tool && tool->getDecodeBase()) outcome.subblocks = tool->getDecodeBase()->getSubblocksDecoded();
  outcome.groupsHandedOut = pool.getGroupsHandedOut();
  return outcome;
}

Outcome readAll(const Bytes &file, const std::vector<Read> &reads, uint32_t workers, uint64_t handOff = kEveryGroup) {
  QVWorkerPool pool(workers, handOff);
  return readAll(file, reads, pool);
}

// Fails the plane reads of chosen subblocks, each with its own status.
class FailingClient : public MG3PlaneStoreClient {
 public:
  FailingClient(MG3PlaneStoreClient *inner, std::map<std::pair<uint8_t, uint32_t>, QVStatusCode> failures)
      : MG3PlaneStoreClient(inner->getImageInfo()), inner_(inner), failures_(std::move(failures)) {}
  QVStatusCode readSubblockPlanes(uint8_t subband, uint32_t subblock, MG3PlaneDesc *records) override {
    const auto failure = failures_.find({subband, subblock});
    if (failure != failures_.end()) return failure->second;
    return inner_->readSubblockPlanes(subband, subblock, records);
  }

 private:
  std::unique_ptr<MG3PlaneStoreClient> inner_;
  std::map<std::pair<uint8_t, uint32_t>, QVStatusCode> failures_;
};

class InterruptAfter : public QVIInterruptDelegate {
 public:
  explicit InterruptAfter(int calls) : left_(calls) {}
  QVStatusCode getInterrupt() override { return left_-- == 0 ? kStatus : QV_STATUS_SUCCESS; }
  static const QVStatusCode kStatus = 4242;

 private:
  int left_;
};

// The rows a whole-image pipe delivers through a decode base until it fails, and how it fails.
struct PipeRun {
  std::vector<std::vector<int32_t>> rows;
  QVStatusCode status = QV_STATUS_SUCCESS;

  bool operator==(const PipeRun &o) const { return rows == o.rows && status == o.status; }
};

PipeRun runPipe(MG3FilePlanes &planes, const std::map<std::pair<uint8_t, uint32_t>, QVStatusCode> &failures,
                int interruptAfter, uint32_t workers) {
  QVWorkerPool pool(workers, kEveryGroup);
  QVWorkerPool::Scope scope(pool);
  const MG3ImageInfo &info = planes.info();
  FailingClient client(planes.openClient(), failures);
  InterruptAfter interrupt(interruptAfter);
  DecodeBase base(info, &client, interruptAfter >= 0 ? &interrupt : nullptr);
  const int32_t width = int32_t(info.getWidth()), height = int32_t(info.getHeight());
  const MG3Rect region(0, 0, width - 1, height - 1);
  std::unique_ptr<Pipe> pipe(Pipe::create(info.getLevels(), height, width, info.getBands(), region, 0));
  EXPECT_NE(pipe, nullptr);
  base.planScene(info.getLevels(), 0, width, height, region);
  std::vector<int32_t> values(size_t(width) * info.getBands());
  std::vector<int32_t *> out;
  for (uint16_t b = 0; b < info.getBands(); ++b) out.push_back(values.data() + size_t(b) * width);
  PipeRun run;
  for (int32_t r = 0; r < height && run.status == QV_STATUS_SUCCESS; ++r) {
    run.status = pipe->getRows(r, r, out.data(), base);
    if (run.status == QV_STATUS_SUCCESS) run.rows.push_back(values);
  }
  return run;
}

// Answers rows of zeros for every subband the image has and notes the rows and columns asked of each.
class RecordingSource : public MG3SubbandRowSource {
 public:
  RecordingSource(int32_t subbands, uint16_t bands) : seen(size_t(subbands)), bands_(bands) {}
  QVStatusCode getBandRows(const int32_t **rows, int32_t subband, int32_t row, int32_t x0, int32_t x1) override {
    if (subband >= int32_t(seen.size())) return QV_STATUS_SUCCESS;
    EXPECT_LT(x1, int32_t(zeros_.size()));
    MG3SubbandReach &r = seen[size_t(subband)];
    if (r.lastRow < 0) {
      r = MG3SubbandReach{row, row, x0, x1};
    } else {
      EXPECT_GE(row, r.lastRow) << "subband " << subband;
      EXPECT_TRUE(x0 == r.x0 && x1 == r.x1) << "subband " << subband;
      r.lastRow = row;
    }
    for (uint16_t b = 0; b < bands_; ++b) rows[b] = zeros_.data() + x0;
    return QV_STATUS_SUCCESS;
  }
  std::vector<MG3SubbandReach> seen;

 private:
  uint16_t bands_;
  std::vector<int32_t> zeros_ = std::vector<int32_t>(4096, 0);
};

}  // namespace

TEST(MG3Workers, EveryReadGivesTheSerialPixels) {
  for (const ImageCase &c : imageCases()) {
    SCOPED_TRACE(c.name);
    const Bytes file = writeLosslessFile(c.image);
    const std::vector<Read> reads = readsOf(c.image.header.width, c.image.header.height, c.image.header.levels);
    const Outcome serial = readAll(file, reads, 1);
    ASSERT_EQ(serial.opened, QV_STATUS_SUCCESS);
    for (size_t i = 0; i < reads.size(); ++i) ASSERT_EQ(serial.statuses[i], QV_STATUS_SUCCESS) << "read " << i;
    // Full size is the source itself.
    for (size_t b = 0; b < c.image.pixels.size(); ++b) ASSERT_EQ(serial.scenes[0].bands[b], c.image.pixels[b].values);
    for (uint32_t workers : kWorkers) {
      SCOPED_TRACE(::testing::Message() << workers << " workers");
      const Outcome side = readAll(file, reads, workers);
      ASSERT_EQ(side.statuses, serial.statuses);
      for (size_t i = 0; i < reads.size(); ++i) EXPECT_EQ(side.scenes[i].bands, serial.scenes[i].bands) << "read " << i;
      // Decoding ahead decodes nothing the scenes do not use.
      EXPECT_EQ(side.subblocks, serial.subblocks);
    }
  }
}

// With the pool's own hand-off, a group goes to the workers only when its work pays for waking them: a
// narrow region of a tall image whose subblocks are empty keeps every group on the decoding thread,
// while the coded 64 x 64 subblocks of a whole image go out. Both give the serial pixels.
TEST(MG3Workers, OnlyGroupsWorthTheirHandOffGoToTheWorkers) {
  ImageHeader tall;
  tall.width = 64;
  tall.height = 20000;
  tall.levels = 3;
  tall.subblockSize = 64;
  const struct {
    const char *name;
    Bytes file;
    Read read;
    bool handedOut;
  } cases[] = {
      {"two columns of a tall empty image", writeBlankMG3File(tall), {0, 0, 2, 20000, 0}, false},
      {"a whole RGB image of coded subblocks",
       writeLosslessFile(imageOf(256, 256, 3, 8, 2, 64)),
       {0, 0, 256, 256, 0},
       true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome serial = readAll(c.file, {c.read}, 1);
    ASSERT_EQ(serial.opened, QV_STATUS_SUCCESS);
    ASSERT_EQ(serial.statuses[0], QV_STATUS_SUCCESS);
    const Outcome side = readAll(c.file, {c.read}, 8, QVWorkerPool::kHandOffWork);
    ASSERT_EQ(side.statuses, serial.statuses);
    EXPECT_EQ(side.scenes[0].bands, serial.scenes[0].bands);
    EXPECT_EQ(side.groupsHandedOut > 0, c.handedOut) << side.groupsHandedOut << " groups handed out";
  }
}

TEST(MG3Workers, FailuresAnswerAsTheSerialPath) {
  const LosslessImage image = imageOf(150, 101, 3, 8, 3, 8);
  const Bytes file = writeLosslessFile(image);
  MG3FilePlanes planes(file);
  const uint8_t finest = 4 * image.header.levels;
  const struct {
    const char *name;
    std::map<std::pair<uint8_t, uint32_t>, QVStatusCode> failures;
    int interruptAfter;
  } cases[] = {
      {"nothing fails", {}, -1},
      {"the first subblock of subband 0", {{{0, 0}, QV_STATUS_MG3_READ_FAILED}}, -1},
      {"a subblock deep in the finest subband", {{{finest, 14}, QV_STATUS_MG3_INCONSISTENT_DATA}}, -1},
      {"two subbands, the earlier one in serial order wins",
       {{{uint8_t(finest - 1), 20}, QV_STATUS_MG3_READ_FAILED},
        {{uint8_t(finest - 2), 21}, QV_STATUS_MG3_INCONSISTENT_DATA}},
       -1},
      {"the interrupt after the first subblock", {}, 0},
      {"the interrupt after 57 subblocks", {}, 57},
      {"the interrupt before a failing read", {{{finest, 30}, QV_STATUS_MG3_READ_FAILED}}, 40},
      {"a failing read before the interrupt", {{{5, 3}, QV_STATUS_MG3_READ_FAILED}}, 400},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const PipeRun serial = runPipe(planes, c.failures, c.interruptAfter, 1);
    if (c.failures.empty() && c.interruptAfter < 0) {
      EXPECT_EQ(serial.status, QV_STATUS_SUCCESS);
    } else {
      EXPECT_NE(serial.status, QV_STATUS_SUCCESS);
    }
    for (uint32_t workers : kWorkers) {
      SCOPED_TRACE(::testing::Message() << workers << " workers");
      const PipeRun side = runPipe(planes, c.failures, c.interruptAfter, workers);
      EXPECT_EQ(side.status, serial.status);
      EXPECT_EQ(side.rows.size(), serial.rows.size());
      EXPECT_TRUE(side == serial);
    }
  }
}

// The rows and columns of each subband that a pipe reads are the reach of its scene, for whole levels
// and for regions, at reduced and enlarged levels.
TEST(MG3Workers, ReachIsWhatThePipeReads) {
  int checked = 0;
  for (int32_t imageLevels : {1, 2, 4}) {
    const int32_t subbands = 4 * imageLevels + 1;
    for (int32_t side : {5, 8, 33, 64, 101}) {
      for (int32_t decodeLevel = -1; decodeLevel <= imageLevels; ++decodeLevel) {
        const int32_t level = decodeLevel >= 0 ? ((side - 1) >> decodeLevel) + 1 : side << -decodeLevel;
        const uint8_t synthesis = uint8_t(imageLevels - decodeLevel);
        for (const MG3Rect &region :
             {MG3Rect(0, 0, level - 1, level - 1), MG3Rect(level / 4, level / 3, level / 2, level / 2),
              MG3Rect(1, 1, std::min(level - 1, 6), std::min(level - 1, 6))}) {
          if (region.x1 < region.x0 || region.y1 < region.y0) continue;
          SCOPED_TRACE(::testing::Message()
                       << imageLevels << " levels, side " << side << ", level " << decodeLevel << ", columns "
                       << region.x0 << " to " << region.x1 << ", rows " << region.y0 << " to " << region.y1);
          std::unique_ptr<Pipe> pipe(synthesis > 0 ? Pipe::create(synthesis, level, level, 1, region, decodeLevel)
                                                   : Pipe::createLowBand(level, level, decodeLevel, 1, region));
          if (!pipe) continue;
          RecordingSource source(subbands, 1);
          std::vector<int32_t> row(size_t(region.width()));
          int32_t *out[1] = {row.data()};
          for (int32_t r = region.y0; r <= region.y1; ++r)
            ASSERT_EQ(pipe->getRows(r, r, out, source), QV_STATUS_SUCCESS);
          std::vector<MG3SubbandReach> reach(subbands);
          mg3SubbandReach(uint8_t(subbands), synthesis, decodeLevel, level, level, region, reach.data());
          for (int32_t s = 0; s < subbands; ++s) {
            const MG3SubbandReach &want = reach[size_t(s)], &got = source.seen[size_t(s)];
            EXPECT_EQ(want.lastRow, got.lastRow) << "subband " << s;
            if (got.lastRow < 0) continue;
            EXPECT_EQ(want.firstRow, got.firstRow) << "subband " << s;
            EXPECT_EQ(want.x0, got.x0) << "subband " << s;
            EXPECT_EQ(want.x1, got.x1) << "subband " << s;
          }
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 80);
}

// A file whose first subblock stores its planes with no bytes (segments that end at once) decodes alike on
// every pool: the workers' path reads that subblock first, before any other plane was read.
TEST(MG3Workers, PlanesOfNoBytesReadAsOnTheSerialPath) {
  const LosslessImage image = imageOf(19, 15, 1, 8, 1, 4);
  const MG3ImageContent content = losslessContent(image);
  const Geometry g = Geometry::of(content.header);
  const std::vector<Read> reads = {{0, 0, 19, 15, 0}, {0, 0, 10, 8, 1}};
  for (uint8_t layout : {0, 2, 3}) {
    SCOPED_TRACE(::testing::Message() << "layout " << int(layout));
    PlanesetFormat format;
    format.layout = layout;
    format.minor = 1;
    const Bytes planes = writePlaneData(g, format, [&](uint8_t subband, uint32_t subblock, uint16_t band) {
      int w, h;
      g.sizeOf(subband, subblock, w, h);
      StoredBand stored = encodeBand(subblockCoefficients(content, subband, subblock, band), w, h, subband,
                                     codedWindow(content.header, subband, subblock), PlaneChoice{});
      if (subband == 0 && subblock == 0)
        for (StoredPlane &plane : stored) plane.data.clear();
      return stored;
    });
    FileBuilder file;
    file.packet(headerPacket(0), headerPayload(content.header));
    file.packet(planesetPacket(0, format.minor), planesetPayload(format.order, format.layout, planes));
    const Outcome serial = readAll(file.bytes(), reads, 1);
    ASSERT_EQ(serial.opened, QV_STATUS_SUCCESS);
    ASSERT_EQ(serial.statuses, std::vector<QVStatusCode>(reads.size(), QV_STATUS_SUCCESS));
    for (uint32_t workers : kWorkers) {
      const Outcome side = readAll(file.bytes(), reads, workers);
      ASSERT_EQ(side.statuses, serial.statuses) << workers << " workers";
      for (size_t i = 0; i < reads.size(); ++i)
        EXPECT_EQ(side.scenes[i].bands, serial.scenes[i].bands) << workers << " workers, read " << i;
    }
  }
}

namespace {

// Every byte of a small planeset's descriptors swapped with the next byte, and flipped bit by bit, for
// each layout and both codings: each damaged file opens, fails or decodes on a pool that hands every group
// out as on the serial path, with the same statuses and pixels, at full size and at the coarsest level.
struct DamagedPlanesetCase {
  const char *name;
  uint8_t layout, order, minor;
  bool raw, planeValues, streamBuffers;
  int32_t memoryUsage;
};

void PrintTo(const DamagedPlanesetCase &c, std::ostream *os) { *os << c.name; }

class MG3DamagedPlanesets : public ::testing::TestWithParam<DamagedPlanesetCase> {};

}  // namespace

TEST_P(MG3DamagedPlanesets, ReadAsTheSerialPath) {
  const DamagedPlanesetCase &c = GetParam();
  const struct StreamBuffers {
    explicit StreamBuffers(bool on) {
      if (on) setenv("MG3_USE_STREAM_BUFFERS", "1", 1);
    }
    ~StreamBuffers() { unsetenv("MG3_USE_STREAM_BUFFERS"); }
  } buffers(c.streamBuffers);
  QVWorkerPool serialPool(1), side(3, kEveryGroup);
  for (LosslessImage image :
       {imageOf(9, 7, 1, 8, 1, 2), bitsImage(9, 7), imageOf(19, 15, 1, 8, 1, 4), imageOf(11, 9, 3, 8, 2, 4)}) {
    const int32_t w = int32_t(image.header.width), h = int32_t(image.header.height);
    SCOPED_TRACE(::testing::Message() << w << " x " << h << ", " << image.header.bands << " bands");
    image.planeset.layout = c.layout;
    image.planeset.order = c.order;
    image.planeset.minor = c.minor;
    image.planeset.planeValues = c.planeValues;
    if (c.raw) image.choice = [](uint8_t, uint32_t, uint16_t) { return PlaneChoice{31, ~0u}; };
    std::vector<size_t> descriptors;
    const Bytes file = writeLosslessFile(image, &descriptors);
    ASSERT_FALSE(descriptors.empty());
    const int32_t levels = image.header.levels;
    const std::vector<Read> reads = {{0, 0, w, h, 0}, {0, 0, ((w - 1) >> levels) + 1, ((h - 1) >> levels) + 1, levels}};
    ASSERT_EQ(readAll(file, reads, serialPool, c.memoryUsage).statuses,
              std::vector<QVStatusCode>(reads.size(), QV_STATUS_SUCCESS));
    int failed = 0, copies = 0;
    forEachDamagedCopy(file, descriptors, [&](const std::string &damage, const Bytes &damaged) {
      if (HasFatalFailure()) return;
      ++copies;
      const Outcome serial = readAll(damaged, reads, serialPool, c.memoryUsage);
      if (serial.opened != QV_STATUS_SUCCESS ||
          std::any_of(serial.statuses.begin(), serial.statuses.end(), [](QVStatusCode s) { return s != 0; }))
        ++failed;
      const Outcome workers = readAll(damaged, reads, side, c.memoryUsage);
      ASSERT_EQ(workers.opened, serial.opened) << damage;
      ASSERT_EQ(workers.statuses, serial.statuses) << damage;
      for (size_t i = 0; i < workers.scenes.size(); ++i)
        ASSERT_EQ(workers.scenes[i].bands, serial.scenes[i].bands) << damage << ", read " << i;
    });
    // The damage is of both kinds: some copies are refused, others decode.
    EXPECT_GT(failed, 0);
    EXPECT_LT(failed, copies);
  }
}

INSTANTIATE_TEST_SUITE_P(
    LayoutsAndCodings, MG3DamagedPlanesets,
    ::testing::Values(DamagedPlanesetCase{"InterleavedMQ", 0, 5, 0, false, false, false, 1},
                      DamagedPlanesetCase{"InterleavedRawLongFormValuesBuffered", 0, 1, 1, true, true, true, 1},
                      DamagedPlanesetCase{"DataFirstMQPartialIndex", 2, 1, 0, false, false, false, 2},
                      DamagedPlanesetCase{"DataFirstRawLongFormValues", 2, 5, 1, true, true, false, 1},
                      DamagedPlanesetCase{"RasterBlockMQBuffered", 3, 5, 1, false, false, true, 1},
                      DamagedPlanesetCase{"RasterBlockRaw", 3, 1, 1, true, false, false, 1}),
    [](const ::testing::TestParamInfo<DamagedPlanesetCase> &info) { return std::string(info.param.name); });
