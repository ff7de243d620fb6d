// The row iterator's column windows: a strip whose read the reader estimates above the decode bound is
// read as windows that tile its columns, and delivers exactly the rows of a whole-width read: over a
// synthetic stage, and over MG2 and MG3 files of our writers through the kit's MrSID reader, whole, of
// a region and sub-sampled.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MG3LosslessImage.h"
#include "MrSIDImageReader.h"
#include "MrSIDSamples.h"
#include "MrSidRowIteratorUC.h"
#include "QVFilePath.h"
#include "QVIPixel.h"
#include "SidFixture.h"
#include "SyntheticStage.h"
#include "TempFolder.h"
#include "velimcore/RowBuffer.h"

using namespace SidTest;

namespace {

using Rows = std::vector<std::vector<uint8_t>>;

// With a budget this small every strip has the least number of rows, 10.
constexpr uint64_t kTenRowStrips = 1;

struct Request {
  const char *name;
  int startRow, startColumn, endRow, endColumn;  // -1: the whole frame
  int subSampledColumns, subSampledRows;         // 0: none
};

Rows readRows(QVIImageStage &reader, int bits, const Request &request, uint64_t decodeBound, bool &ok) {
  MrSidRowIteratorUC rows(&reader, int(reader.getHeight()), int(reader.getWidth()), bits, kTenRowStrips, decodeBound);
  if (request.startRow >= 0) {
    rows.setRegionStart(request.startRow, request.startColumn);
    rows.setRegionEnd(request.endRow, request.endColumn);
  }
  if (request.subSampledRows) rows.setSubSampledSize(Velim::Size{request.subSampledColumns, request.subSampledRows});
  Rows out;
  ok = rows.beginRows();
  Velim::RowBuffer buffer(rows.bytesPerRow());
  for (int r = 0; ok && r < rows.numRows(); ++r) {
    ok = rows.readRow(buffer);
    out.emplace_back(buffer.data(), buffer.data() + buffer.numBytes());
    rows.nextRow();
  }
  return out;
}

}  // namespace

class SyntheticWindows : public ::testing::TestWithParam<Layout> {};

// A decoder that claims 10 bytes a column for each byte of a pixel: 1000 columns cost 9, 19 or 29 KiB
// beyond their pixels, and a bound of 2 KiB cuts each of the three strips into 5, 10 or 15 windows.
TEST_P(SyntheticWindows, TileEachStripAndDeliverItsRows) {
  const Layout &layout = GetParam();
  auto stage = makeStage(1000, 30, layout.space, layout.bands, layout.type, 0);
  stage->decoderBytesPerColumn = 10 * stage->getPixelProps()->getNumBytes();
  bool ok = false;
  const Rows rows = readRows(*stage, layout.deliveredBits, Request{"whole", -1, 0, 0, 0, 0, 0}, 2048, ok);
  ASSERT_TRUE(ok);
  const size_t windows = 5 * stage->getPixelProps()->getNumBytes();
  ASSERT_EQ(stage->reads.size(), 3 * windows);
  for (size_t strip = 0; strip < 3; ++strip) {
    int32_t next = 0;
    for (size_t w = 0; w < windows; ++w) {
      const QVIScene &read = stage->reads[strip * windows + w];
      EXPECT_EQ(read.getUpperLeftColInt(), next);
      EXPECT_EQ(read.getUpperLeftRowInt(), int32_t(strip * 10));
      next += read.getNumCols();
    }
    EXPECT_EQ(next, 1000);
  }
  for (int r = 0; r < 30; ++r) {
    std::vector<uint8_t> expected;
    for (int c = 0; c < 1000; ++c) {
      const uint16_t value = sampleAt(c, r, 0, 0);
      if (layout.deliveredBits == 8) expected.push_back(uint8_t(value));
      if (layout.deliveredBits == 16) expected.insert(expected.end(), {uint8_t(value), uint8_t(value >> 8)});
      if (layout.deliveredBits == 32)
        for (int band = 0; band < 4; ++band) expected.push_back(band < 3 ? uint8_t(sampleAt(c, r, 0, band)) : 255);
    }
    ASSERT_EQ(rows[size_t(r)], expected) << "row " << r;
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, SyntheticWindows, ::testing::Values(kGrey8, kGrey16, kRgb8),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SyntheticWindowFailure, AWindowThatFailsFailsItsStrip) {
  auto stage = makeStage(1000, 25, kGrey8.space, kGrey8.bands, kGrey8.type, 0);
  stage->decoderBytesPerColumn = 10;
  stage->failure = QV_STATUS_MG3_READ_FAILED;
  stage->failureFromColumn = 600;
  MrSidRowIteratorUC rows(stage.get(), 25, 1000, 8, kTenRowStrips, 2048);
  ASSERT_TRUE(rows.beginRows());
  Velim::RowBuffer buffer(rows.bytesPerRow());
  EXPECT_FALSE(rows.readRow(buffer));
  stage->failure = QV_STATUS_SUCCESS;
  EXPECT_TRUE(rows.readRow(buffer));
}

// A decoder that needs 1 MiB whatever a window's width, and 10 bytes a column beyond it: no window can
// save the 1 MiB, so a bound of 2 KiB cuts each strip of 1000 columns into as many windows as its
// columns alone need, 5, and never into windows of one column.
TEST(SyntheticWindowCost, APartThatNoWindowSavesCutsNoStripFiner) {
  auto stage = makeStage(1000, 30, kGrey8.space, kGrey8.bands, kGrey8.type, 0);
  stage->decoderBytesPerColumn = 10;
  stage->decoderBytesPerScene = 1 << 20;
  bool ok = false;
  const Rows rows = readRows(*stage, 8, Request{"whole", -1, 0, 0, 0, 0, 0}, 2048, ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(stage->reads.size(), 15u);
  for (const QVIScene &read : stage->reads) EXPECT_EQ(read.getNumCols(), 200);
  for (int r = 0; r < 30; ++r)
    for (int c = 0; c < 1000; ++c)
      ASSERT_EQ(rows[size_t(r)][size_t(c)], uint8_t(sampleAt(c, r, 0, 0))) << r << "," << c;
}

struct KitFile {
  const char *name;
  bool mg3;
  uint16_t bands;
  uint8_t precision;
  int bits;
};

void PrintTo(const KitFile &f, std::ostream *out) { *out << f.name; }

// A 70 x 53 image of two levels read with the real decoders: the rows of every request are the same
// with windows of about a quarter of the strip and with the narrowest windows that the estimate allows.
class KitWindows : public ::testing::TestWithParam<KitFile> {
 protected:
  void SetUp() override {
    const KitFile &f = GetParam();
    const std::string path = folder_.file("image.sid");
    const sidsamples::Bytes bytes =
        f.mg3 ? mg3test::writeLosslessFile(sidsamples::mg3Sample(70, 53, f.bands, f.precision, 2))
              : sidsamples::writeMG2Sample({70, 53, f.bands, 2, 0});
    ASSERT_TRUE(sidsamples::writeFile(path, bytes));
    reader_.adopt(MrSIDImageReader::create());
    ASSERT_EQ(reader_->initialize(QVFilePath(path.c_str()), false, MrSIDImageReaderInterface::kMemoryAutomatic,
                                  MrSIDImageReaderInterface::kStreamOpenedPerUse),
              QV_STATUS_SUCCESS);
  }

  TempFolder folder_;
  QVIRef<MrSIDImageReader> reader_;
};

TEST_P(KitWindows, DeliverTheRowsOfWholeWidthReads) {
  const KitFile &f = GetParam();
  const QVIScene strip(0, 0, 70, 10, 1.0);
  const int64_t decoderCost =
      reader_->estimateSceneCost(strip) - int64_t(70 * 10 * reader_->getPixelProps()->getNumBytes() / 1024);
  ASSERT_GE(decoderCost, 4);
  const uint64_t quarter = uint64_t(decoderCost) * 1024 / 4;
  const Request requests[] = {
      {"whole", -1, 0, 0, 0, 0, 0},
      {"region", 5, 7, 44, 60, 0, 0},
      {"half", -1, 0, 0, 0, 35, 27},
      {"quarter of a region", 3, 9, 50, 66, 15, 12},
  };
  for (const Request &request : requests) {
    SCOPED_TRACE(request.name);
    bool ok = false;
    const Rows whole = readRows(*reader_, f.bits, request, MrSidRowIteratorUC::kDecodeBoundBytes, ok);
    ASSERT_TRUE(ok);
    for (uint64_t bound : {quarter, uint64_t(1)}) {
      SCOPED_TRACE(bound);
      EXPECT_EQ(readRows(*reader_, f.bits, request, bound, ok), whole);
      EXPECT_TRUE(ok);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, KitWindows,
                         ::testing::Values(KitFile{"mg2Grey", false, 1, 8, 8}, KitFile{"mg2Rgb", false, 3, 8, 32},
                                           KitFile{"mg3Grey", true, 1, 8, 8}, KitFile{"mg3Grey16", true, 1, 16, 16},
                                           KitFile{"mg3Rgb", true, 3, 8, 32}, KitFile{"mg3Rgb16", true, 3, 16, 32}),
                         [](const auto &info) { return std::string(info.param.name); });

// A subblock is clipped to its subband: one the file claims far larger than the image costs what the
// image holds, so a small image is read in whole strips and not column by column, each column decoding
// every subblock again. Its rows are those of the same image in subblocks that fit it.
TEST(KitWindowCost, ASubblockLargerThanItsImageCostsWhatTheImageHolds) {
  TempFolder folder;
  for (const uint16_t bands : {uint16_t(1), uint16_t(3)}) {
    SCOPED_TRACE(bands);
    QVIRef<MrSIDImageReader> readers[2];
    const uint16_t sides[2] = {64, 32768};
    for (int i = 0; i < 2; ++i) {
      mg3test::LosslessImage image = sidsamples::mg3Sample(60, 40, bands, 8, 1);
      image.header.subblockSize = sides[i];
      const std::string path = folder.file("side" + std::to_string(sides[i]) + "_" + std::to_string(bands) + ".sid");
      ASSERT_TRUE(sidsamples::writeFile(path, mg3test::writeLosslessFile(image)));
      readers[i].adopt(MrSIDImageReader::create());
      ASSERT_EQ(readers[i]->initialize(QVFilePath(path.c_str()), false, MrSIDImageReaderInterface::kMemoryAutomatic,
                                       MrSIDImageReaderInterface::kStreamOpenedPerUse),
                QV_STATUS_SUCCESS);
    }
    const QVIScene strip(0, 0, 60, 10, 1.0);
    EXPECT_EQ(readers[1]->estimateSceneCost(strip), readers[0]->estimateSceneCost(strip));
    EXPECT_LT(readers[1]->estimateSceneCost(strip), int64_t(MrSidRowIteratorUC::kDecodeBoundBytes / 1024));
    const int bits = bands == 3 ? 32 : 8;
    bool ok = false;
    const Rows fitting =
        readRows(*readers[0], bits, Request{"whole", -1, 0, 0, 0, 0, 0}, MrSidRowIteratorUC::kDecodeBoundBytes, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(
        readRows(*readers[1], bits, Request{"whole", -1, 0, 0, 0, 0, 0}, MrSidRowIteratorUC::kDecodeBoundBytes, ok),
        fitting);
    EXPECT_TRUE(ok);
  }
}
