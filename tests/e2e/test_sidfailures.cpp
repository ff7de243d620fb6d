// MrSID files that open but cannot be decoded, through sidcodec.so as the host reads them: the row
// that needs a failed decode is refused, never delivered as fill, and the `velim` tool says which row
// and exits 1. Also a decode that runs out of memory, under an allocation cap of this program, and
// every allocation of a read failing in turn.
#include "FailedOpens.h"
// The allocator above comes first; the rest follows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "E2eSupport.h"
#include "LoadedPlugin.h"
#include "MG3GoldenFile.h"
#include "MG3ImageWriter.h"
#include "MG3LosslessImage.h"
#include "MG3TestWriter.h"
#include "MrSIDSamples.h"
#include "RefusalReason.h"
#include "RowReader.h"
#include "velimcore/velimcore.h"
#include "win32layer.h"

namespace {

using failingallocation::Allocations;
using Bytes = std::vector<uint8_t>;
using namespace Velim;

// Takes every row it is given.
class AnyRows : public RowSink {
 public:
  bool begin(int, int, PixelLayout) override { return true; }
  bool row(const unsigned char *) override { return true; }
};

// A 1 x 9 grey image of one level whose planes are all absent: it opens, but even its full size is too
// narrow for the wavelet synthesis, so the decoder makes it at no level.
Bytes narrowMG3File() {
  mg3test::ImageHeader header;
  header.width = 1;
  header.height = 9;
  header.levels = 1;
  return mg3test::writeBlankMG3File(header);
}

// The first band block marker (FF AA) broken; blocks are read when they are decoded, not at open.
Bytes mg2WithBrokenBlockMarker() {
  Bytes bytes = sidsamples::writeMG2Sample({});
  for (size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xAA) {
      bytes[i + 1] = 0x00;
      break;
    }
  }
  return bytes;
}

Bytes mg2WithLastEighthZero() {
  Bytes bytes = sidsamples::writeMG2Sample({});
  std::fill(bytes.end() - bytes.size() / 8, bytes.end(), 0);
  return bytes;
}

class SidFailures : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    plugin_ = LoadedPlugin::load(binFolder() + "/sidcodec.so", error);
    ASSERT_NE(plugin_, nullptr) << error;
    ASSERT_NE(plugin_->codec(), nullptr);
  }

  std::string write(const std::string &name, const Bytes &bytes) {
    const std::string path = folder_.path() + "/" + name;
    EXPECT_TRUE(sidsamples::writeFile(path, bytes));
    return path;
  }

  // What the tool's row reader answers for the whole frame of the file; "opens" false when the codec
  // gives no frame.
  bool readWhole(const std::string &path, bool &opens, std::string &error) {
    std::unique_ptr<ReadImageFileInterface> file(
        plugin_->codec()->openReadFile(FileSpecifier::fromUtf8(path), nullptr));
    std::unique_ptr<ReadImageFileFrameInterface> frame(file ? file->openFrame(0) : nullptr);
    opens = frame != nullptr;
    if (!frame) return false;
    AnyRows sink;
    return readRows(*frame, RowRequest(), sink, error);
  }

  TempFolder folder_;
  std::unique_ptr<LoadedPlugin> plugin_;
};

TEST_F(SidFailures, RowsOfAFailedDecodeAreRefused) {
  const Bytes truncated(mg3test::kGolden.begin(), mg3test::kGolden.end() - 1);
  // The level count is the 17th byte of the Header packet's payload, which starts at byte 18.
  Bytes levels31 = mg3test::kGolden;
  levels31.at(18 + 16) = 31;
  const struct {
    const char *name;
    Bytes bytes;
    int rows;
  } cases[] = {
      {"golden-less-its-last-byte.sid", truncated, 4},
      {"golden-of-31-levels.sid", levels31, 4},
      {"mg2-broken-block-marker.sid", mg2WithBrokenBlockMarker(), 48},
      {"mg2-last-eighth-zero.sid", mg2WithLastEighthZero(), 48},
  };
  // What velim adds of the planes that a file does not hold: more levels are more subblocks, whose
  // descriptors would go on past the end.
  const std::string tail = ": it is cut short, or its header or planes claim more than it holds";
  const std::map<std::string, std::string> cut = {
      {"golden-less-its-last-byte.sid",
       ": the file ends after 94 bytes, where a coded plane of 3 bytes at byte 92 needs 95" + tail},
      {"golden-of-31-levels.sid",
       ": the file ends after 95 bytes, where a plane descriptor at byte 95 needs at least 96" + tail},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = write(c.name, c.bytes);
    bool opens = false;
    std::string error;
    EXPECT_FALSE(readWhole(path, opens, error));
    ASSERT_TRUE(opens);
    EXPECT_EQ(error, "row 0 of " + std::to_string(c.rows) + " cannot be read");
    std::string output;
    EXPECT_EQ(runCommand(std::string(VELIM_TOOL) + " read " + path + " --frame 0 --out " + folder_.path() + "/out.pnm",
                         output, true),
              1);
    const auto said = cut.find(c.name);
    EXPECT_EQ(output, "velim: " + path + ": " + error + (said == cut.end() ? "" : said->second) + "\n");
  }
}

// A host that did not clear its last error reads, after a row of a damaged file fails, the code of that
// failure, never one an earlier call left (memory that ran out there): the neutral code of a damaged file.
// Every cut of the golden file that opens, and files whose header or blocks are damaged.
TEST_F(SidFailures, TheLastErrorOfAFailedRowIsItsOwn) {
  Bytes levels31 = mg3test::kGolden;
  levels31.at(18 + 16) = 31;
  std::vector<std::pair<std::string, Bytes>> cases = {
      {"golden-of-31-levels.sid", levels31},
      {"mg2-broken-block-marker.sid", mg2WithBrokenBlockMarker()},
  };
  for (size_t length = 8; length < mg3test::kGolden.size(); ++length)
    cases.emplace_back("golden-cut-at-" + std::to_string(length) + ".sid",
                       Bytes(mg3test::kGolden.begin(), mg3test::kGolden.begin() + long(length)));
  int failedRows = 0;
  for (const auto &[name, bytes] : cases) {
    SCOPED_TRACE(name);
    std::unique_ptr<ReadImageFileInterface> file(
        plugin_->codec()->openReadFile(FileSpecifier::fromUtf8(write(name, bytes)), nullptr));
    std::unique_ptr<ReadImageFileFrameInterface> frame(file ? file->openFrame(0) : nullptr);
    // A cut before the planes keeps the file from opening.
    if (!frame) continue;
    std::unique_ptr<RowIteratorInterface> rows(frame->createRowIterator());
    ASSERT_NE(rows, nullptr);
    ASSERT_TRUE(rows->beginRows());
    RowBuffer row(rows->bytesPerRow());
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_FALSE(rows->readRow(row));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    rows->endRows();
    ++failedRows;
  }
  EXPECT_GT(failedRows, 2);
}

// A file whose reads fail on the device (a name of the kernel's memory file of this process, unmapped at
// its first bytes): identify, and every frame asked for after the open, tell the device's failure, never a
// damaged file.
TEST_F(SidFailures, AFileWhoseReadsFailIsToldAsTheDevicesFailure) {
  const std::string name = folder_.path() + "/memory.sid";
  ASSERT_EQ(symlink("/proc/self/mem", name.c_str()), 0);
  const FileSpecifier path = FileSpecifier::fromUtf8(name);
  SetLastError(ERROR_SUCCESS);
  EXPECT_NE(plugin_->codec()->identifyFile(path, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_DEVICE));
  std::unique_ptr<ReadImageFileInterface> file(plugin_->codec()->openReadFile(path, nullptr));
  ASSERT_NE(file, nullptr);
  for (int attempt = 0; attempt < 2; ++attempt) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(std::unique_ptr<ReadImageFileFrameInterface>(file->openFrame(0)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_DEVICE)) << attempt;
  }
}

// A generation-3 image of one column is made at no level: the host gets no rows, and velim says why
// before it decodes anything.
TEST_F(SidFailures, AnImageMadeAtNoLevelGivesNoRows) {
  const std::string path = write("narrow-levels.sid", narrowMG3File());
  bool opens = false;
  std::string error;
  EXPECT_FALSE(readWhole(path, opens, error));
  ASSERT_TRUE(opens);
  EXPECT_EQ(error, "the codec gives it no row iterator");
  std::string output;
  EXPECT_EQ(runCommand(std::string(VELIM_TOOL) + " read " + path + " --frame 0 --out " + folder_.path() + "/out.pnm",
                       output, true),
            1);
  EXPECT_EQ(output, "velim: " + path +
                        ": the frame gives no rows: the image, 9,1, is not synthesised at full size nor at any level: "
                        "the MG3 decoder synthesises no level of fewer than 3 rows or columns\n");
}

// Metadata that makes an RGB image's samples signed, which the generation-2 decoder has no conversion
// to: the codec answers 1 when asked to identify the file, and a host that opens it anyway gets no rows.
TEST_F(SidFailures, SamplesWithoutAConversionAreRefused) {
  bool opens = false;
  std::string error;
  EXPECT_FALSE(readWhole(write("mg2-rgb-signed.sid", sidsamples::writeMG2Sample({64, 48, 3, 2, 10})), opens, error));
  ASSERT_TRUE(opens);
  EXPECT_EQ(error, "row 0 of 48 cannot be read");
}

// However the golden file is cut, a cut that still opens fails its first row.
TEST_F(SidFailures, EveryTruncationOfTheGoldenFileThatOpensIsRefused) {
  int opened = 0;
  for (size_t length = 8; length < mg3test::kGolden.size(); ++length) {
    SCOPED_TRACE(length);
    const std::string path = write("cut.sid", Bytes(mg3test::kGolden.begin(), mg3test::kGolden.begin() + length));
    bool opens = false;
    std::string error;
    EXPECT_FALSE(readWhole(path, opens, error));
    opened += opens;
  }
  EXPECT_GT(opened, 0);
}

// The sample of make-samples cut at every length: each cut that opens fails its first row, and velim's
// reason says where the file ends and which bytes the read needed, checked against where the writer
// put every byte of the planes' descriptors: a plane's value and data run from just after a descriptor
// to the next one, or to the end of the planes. The whole file reads, and no reason is given for it.
TEST_F(SidFailures, EveryCutOfTheSampleInsideItsPlanesIsSaidToBeCut) {
  std::vector<std::string> samples;
  ASSERT_TRUE(makeSamples(folder_.path() + "/samples", samples));
  const std::string sample = fileBytes(folder_.path() + "/samples/sid/mg3grey.sid");
  // The sample as make-samples writes it, with where its descriptors lie.
  mg3test::LosslessImage image = sidsamples::mg3Sample(64, 48, 1, 8, 2);
  image.record = mg3test::PropertiesRecord{};
  image.record->geo = std::vector<double>{440720, 3751320, 0, 0, 30, -30};
  std::vector<size_t> descriptors;
  const Bytes whole = mg3test::writeLosslessFile(image, &descriptors);
  ASSERT_EQ(std::string(whole.begin(), whole.end()), sample);
  ASSERT_FALSE(descriptors.empty());
  const std::set<size_t> descriptor(descriptors.begin(), descriptors.end());
  const size_t planesStart = descriptors.front();
  const std::string tail = ": it is cut short, or its header or planes claim more than it holds";
  int saidCut = 0;
  for (size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    const std::string path = write("cut.sid", Bytes(whole.begin(), whole.begin() + long(length)));
    bool opens = false;
    std::string error;
    EXPECT_FALSE(readWhole(path, opens, error));
    if (!opens) {
      // Only a cut before the planes keeps the file from opening.
      EXPECT_LT(length, planesStart);
      continue;
    }
    EXPECT_EQ(error, "row 0 of 48 cannot be read");
    const std::string reason = rowsUnreadReason("sidcodec.so", path);
    const std::string ends = "the file ends after " + std::to_string(length) + " bytes, where ";
    if (!descriptor.count(length)) {
      // The cut falls in a plane's value and data: from just after a descriptor to the next one.
      const size_t at = *std::prev(descriptor.lower_bound(length)) + 1;
      const auto next = descriptor.upper_bound(length);
      const size_t needs = next == descriptor.end() ? whole.size() : *next;
      EXPECT_EQ(reason, ends + "a coded plane of " + std::to_string(needs - at) + " bytes at byte " +
                            std::to_string(at) + " needs " + std::to_string(needs) + tail);
    } else {
      // The cut falls in a descriptor, or just before it: the descriptor begins at or before the cut and
      // takes every byte up to it.
      const std::string descriptorAt = ends + "a plane descriptor at byte ";
      ASSERT_EQ(reason.substr(0, descriptorAt.size()), descriptorAt) << reason;
      size_t digits = 0;
      const size_t at = std::stoul(reason.substr(descriptorAt.size()), &digits);
      EXPECT_EQ(reason.substr(descriptorAt.size() + digits), " needs at least " + std::to_string(length + 1) + tail);
      EXPECT_LE(at, length);
      for (size_t b = at; b <= length; ++b) EXPECT_TRUE(descriptor.count(b)) << b;
    }
    ++saidCut;
  }
  EXPECT_EQ(saidCut, int(whole.size() - planesStart));
  const std::string path = write("whole.sid", whole);
  bool opens = false;
  std::string error;
  EXPECT_TRUE(readWhole(path, opens, error)) << error;
  EXPECT_EQ(rowsUnreadReason("sidcodec.so", path), "");
}

// Keeps the rows it is given in room it has before the read, so that it allocates nothing while the
// read's allocations are counted.
class KeptRows : public RowSink {
 public:
  explicit KeptRows(size_t room) : room_(room) {}
  bool begin(int rows, int columns, PixelLayout layout) override {
    rowBytes_ = size_t(columns) * size_t(bytesPerPixel(layout));
    if (size_t(rows) * rowBytes_ > room_.size()) return false;
    bytes = 0;
    return true;
  }
  bool row(const unsigned char *pixels) override {
    std::copy(pixels, pixels + rowBytes_, room_.begin() + std::ptrdiff_t(bytes));
    bytes += rowBytes_;
    return true;
  }
  Bytes rows() const { return Bytes(room_.begin(), room_.begin() + std::ptrdiff_t(bytes)); }
  size_t bytes = 0;

 private:
  Bytes room_;
  size_t rowBytes_ = 0;
};

// Every allocation of a host's read on the host's thread (the row iterator, its strip and raster
// buffers, the kit's strip windows, decoders and the mosaic's tiles) fails once in turn: the read then
// delivers the same rows, or fails saying that memory ran out; never as a row that cannot be read for
// no reason, never as a fault. The frame reads as before afterwards.
TEST_F(SidFailures, EachAllocationOfAReadThatFailsIsSaidAsMemory) {
  const struct {
    const char *name;
    Bytes bytes;
  } files[] = {
      {"mg2-rgb.sid", sidsamples::writeMG2Sample({24, 16, 3, 2, 0})},
      {"mg3-rgb.sid", mg3test::writeLosslessFile(sidsamples::mg3Sample(24, 16, 3, 8, 2))},
      {"mg3-grey.sid", mg3test::writeLosslessFile(sidsamples::mg3Sample(40, 24, 1, 8, 2))},
      {"mosaic.sid", sidsamples::mixedMosaicSample()},
  };
  for (const auto &f : files) {
    const std::string path = write(f.name, f.bytes);
    std::unique_ptr<ReadImageFileInterface> file(
        plugin_->codec()->openReadFile(FileSpecifier::fromUtf8(path), nullptr));
    ASSERT_NE(file, nullptr) << f.name;
    std::unique_ptr<ReadImageFileFrameInterface> frame(file->openFrame(0));
    ASSERT_NE(frame, nullptr) << f.name;
    int rows = 0, columns = 0;
    frame->getSize(rows, columns);
    RowRequest reduced;
    reduced.subsample = true;
    reduced.rows = rows / 2;
    reduced.columns = columns / 2;
    for (const RowRequest &request : {RowRequest(), reduced}) {
      SCOPED_TRACE(std::string(f.name) + (request.subsample ? ", half size" : ", whole"));
      KeptRows sink(size_t(rows) * size_t(columns) * 4);
      std::string error;
      ASSERT_TRUE(readRows(*frame, request, sink, error)) << error;
      const Bytes expected = sink.rows();
      long reading;
      {
        Allocations all;
        ASSERT_TRUE(readRows(*frame, request, sink, error)) << error;
        reading = all.done();
      }
      ASSERT_GT(reading, 0);
      const std::string memory = ": out of memory";
      for (long failure = 0; failure < reading; ++failure) {
        bool read;
        {
          Allocations one(failure);
          read = readRows(*frame, request, sink, error);
        }
        if (read) {
          EXPECT_EQ(sink.rows(), expected) << "allocation " << failure;
        } else {
          EXPECT_TRUE(error.size() > memory.size() &&
                      error.compare(error.size() - memory.size(), memory.size(), memory) == 0)
              << "allocation " << failure << ": " << error;
        }
      }
      ASSERT_TRUE(readRows(*frame, request, sink, error)) << error;
      EXPECT_EQ(sink.rows(), expected);
    }
  }
}

// Every allocation of a host's open on the host's thread (identify, the read file and its frame) fails
// once in turn: each call then answers as it does with memory, or fails telling that memory ran out.
// Files of both generations: the path, its streams, the stage manager, the MG3 container and its
// packets, and the reader.
TEST_F(SidFailures, EachAllocationOfAnOpenThatFailsIsSaidAsMemory) {
  const struct {
    const char *name;
    Bytes bytes;
  } files[] = {
      {"mg2-rgb.sid", sidsamples::writeMG2Sample({24, 16, 3, 2, 0})},
      {"mg2-grey.sid", sidsamples::writeMG2Sample({40, 24, 1, 3, 0})},
      {"mg3-rgb.sid", mg3test::writeLosslessFile(sidsamples::mg3Sample(24, 16, 3, 8, 2))},
  };
  for (const auto &f : files) {
    SCOPED_TRACE(f.name);
    const FileSpecifier path = FileSpecifier::fromUtf8(write(f.name, f.bytes));
    failingallocation::expectEachFailedOpenSaysMemory(*plugin_->codec(), path, 0);
  }
}

// A 512 x 32 grey image: the strip of its rows (16 KiB) can be had, its decoder's coefficient planes
// (64 KiB for the whole strip) cannot.
TEST_F(SidFailures, ADecodeOutOfMemoryIsRefused) {
  const std::string path = write("grey.sid", sidsamples::writeMG2Sample({512, 32, 1, 1, 0}));
  std::unique_ptr<ReadImageFileInterface> file(plugin_->codec()->openReadFile(FileSpecifier::fromUtf8(path), nullptr));
  ASSERT_NE(file, nullptr);
  std::unique_ptr<ReadImageFileFrameInterface> frame(file->openFrame(0));
  ASSERT_NE(frame, nullptr);
  AnyRows sink;
  std::string error;
  failingallocation::cap = 32768;
  const bool read = readRows(*frame, RowRequest(), sink, error);
  failingallocation::cap = 0;
  EXPECT_FALSE(read);
  EXPECT_EQ(error, "row 0 of 32 cannot be read: out of memory");
  // Once memory is there again, the same rows are delivered.
  EXPECT_TRUE(readRows(*frame, RowRequest(), sink, error)) << error;
}

}  // namespace
