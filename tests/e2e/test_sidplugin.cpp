// sidcodec.so loaded as the host loads it, over MrSID files of our own writers: which files it
// recognises, what a file that does not open gives, two host threads reading at once, and the decoding
// threads ending with the plug-in.
#include <gtest/gtest.h>

#include <sched.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "E2eSupport.h"
#include "LoadedPlugin.h"
#include "MG3LosslessImage.h"
#include "MrSIDSamples.h"
#include "ProcessThreads.h"
#include "RowReader.h"
#include "velimcore/velimcore.h"

using namespace Velim;

namespace {

using Bytes = std::vector<uint8_t>;

// Keeps every row a frame delivers.
class KeptRows : public RowSink {
 public:
  bool begin(int rows, int columns, PixelLayout layout) override {
    rowBytes_ = size_t(columns) * size_t(bytesPerPixel(layout));
    bytes.reserve(size_t(rows) * rowBytes_);
    return true;
  }
  bool row(const unsigned char *pixels) override {
    bytes.insert(bytes.end(), pixels, pixels + rowBytes_);
    return true;
  }
  std::vector<unsigned char> bytes;

 private:
  size_t rowBytes_ = 0;
};

class SidPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    plugin_ = LoadedPlugin::load(binFolder() + "/sidcodec.so", error);
    ASSERT_NE(plugin_, nullptr) << error;
    ASSERT_NE(plugin_->codec(), nullptr) << "its resource library should lie beside it";
  }

  ImageFormatCodec &codec() { return *plugin_->codec(); }

  // Frame 0 of the file as the host reads it (the region when given), all in one go.
  std::vector<unsigned char> readFrame(const std::string &path, const RowRequest &request = RowRequest()) {
    std::unique_ptr<ReadImageFileInterface> file(codec().openReadFile(FileSpecifier::fromUtf8(path), nullptr));
    if (!file) return {};
    std::unique_ptr<ReadImageFileFrameInterface> frame(file->openFrame(0));
    if (!frame) return {};
    KeptRows rows;
    std::string error;
    if (!readRows(*frame, request, rows, error)) ADD_FAILURE() << path << ": " << error;
    return rows.bytes;
  }

  std::string write(const std::string &name, const Bytes &bytes) {
    const std::string path = folder_.path() + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    EXPECT_TRUE(sidsamples::writeFile(path, bytes));
    return path;
  }

  TempFolder folder_;
  std::unique_ptr<LoadedPlugin> plugin_;
};

TEST_F(SidPlugin, IdentifiesByExtensionAndSamples) {
  const Bytes grey = sidsamples::writeMG2Sample({});
  const Bytes grey16 = mg3test::writeLosslessFile(sidsamples::mg3Sample(24, 20, 1, 16, 1));
  const struct {
    const char *name;
    Bytes bytes;
    int answer;
  } cases[] = {
      {"grey.sid", grey, 0},
      {"upper.SID", grey, 0},
      {"mixed.Sid", grey, 0},
      {"grey.tif", grey, 2},
      {"plain.sid", Bytes(64, 'x'), 2},
      {"short.sid", Bytes{'m', 's', 'i', 'd', 1}, 2},
      {"version4.sid", Bytes{'m', 's', 'i', 'd', 4, 0, 0, 0, 0, 0, 0, 0}, 2},
      {"grey16.sid", grey16, 0},
      {"rgb.sid", mg3test::writeLosslessFile(sidsamples::mg3Sample(24, 20, 3, 8, 1)), 0},
      {"float32.sid", sidsamples::writeMG2Sample({64, 48, 1, 2, 1}), 1},
      {"folder.sid/noextension", grey, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(codec().identifyFile(FileSpecifier::fromUtf8(write(c.name, c.bytes)), nullptr), c.answer);
  }
  EXPECT_EQ(codec().identifyFile(FileSpecifier::fromUtf8(folder_.path() + "/missing.sid"), nullptr), 2);
  EXPECT_EQ(codec().identifyFile(FileSpecifier(), nullptr), 2);
  FileSpecifier unavailable = FileSpecifier::fromUtf8(write("unavailable.sid", grey));
  unavailable.setUnavailable(true);
  EXPECT_EQ(codec().identifyFile(unavailable, nullptr), 2);
}

TEST_F(SidPlugin, FileThatDoesNotOpenHasOneNullFrame) {
  for (const std::string &path : {folder_.path() + "/missing.sid", write("plain.sid", Bytes(64, 'x'))}) {
    SCOPED_TRACE(path);
    std::unique_ptr<ReadImageFileInterface> file(codec().openReadFile(FileSpecifier::fromUtf8(path), nullptr));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->numFrames(), 1);
    EXPECT_EQ(file->openFrame(0), nullptr);
  }
}

// A host name with an unpaired surrogate is a file that cannot be opened, although the name cut at the
// surrogate is a MrSID file that can.
TEST_F(SidPlugin, NameWithAnUnpairedSurrogateIsAFileThatDoesNotOpen) {
  const std::string cut = write("x.sid", sidsamples::writeMG2Sample({}));
  ASSERT_EQ(codec().identifyFile(FileSpecifier::fromUtf8(cut), nullptr), 0);
  const std::u16string folder(folder_.path().begin(), folder_.path().end());
  for (const std::u16string &name : {folder + u"/x.sid\xD800y.sid", folder + u"/x.sid\xDC00.sid"}) {
    const FileSpecifier file(name.c_str());
    EXPECT_EQ(codec().identifyFile(file, nullptr), 2);
    std::unique_ptr<ReadImageFileInterface> read(codec().openReadFile(file, nullptr));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->numFrames(), 1);
    EXPECT_EQ(read->openFrame(0), nullptr);
  }
}

// Two host threads read a frame each at once, several times over, and get what one thread alone gets;
// the plug-in's lock is taken around their strip decodes as ever, and the decoding threads serve both.
TEST_F(SidPlugin, TwoHostThreadsReadTwoFramesAtOnce) {
  RowRequest region;
  region.region = true;
  region.firstRow = 13;
  region.firstColumn = 21;
  region.lastRow = 150;
  region.lastColumn = 170;
  const struct {
    std::string path;
    RowRequest request;
  } reads[] = {{write("rgb.sid", mg3test::writeLosslessFile(sidsamples::mg3Sample(203, 171, 3, 8, 3))), {}},
               {write("grey16.sid", mg3test::writeLosslessFile(sidsamples::mg3Sample(190, 160, 1, 16, 2))), region},
               {write("mg2.sid", sidsamples::writeMG2Sample({201, 173, 3, 3, 0})), {}}};
  std::vector<std::vector<unsigned char>> alone;
  for (const auto &r : reads) {
    alone.push_back(readFrame(r.path, r.request));
    ASSERT_FALSE(alone.back().empty()) << r.path;
  }
  for (const std::pair<int, int> &pair : {std::make_pair(0, 1), std::make_pair(1, 2), std::make_pair(2, 0)}) {
    std::vector<unsigned char> first, second;
    std::thread other([&] {
      for (int i = 0; i < 3; ++i) first = readFrame(reads[pair.first].path, reads[pair.first].request);
    });
    for (int i = 0; i < 3; ++i) second = readFrame(reads[pair.second].path, reads[pair.second].request);
    other.join();
    EXPECT_TRUE(first == alone[size_t(pair.first)]) << reads[pair.first].path;
    EXPECT_TRUE(second == alone[size_t(pair.second)]) << reads[pair.second].path;
  }
}

// The decoding threads start with the first decode that has work to share and end when the plug-in is
// unloaded.
TEST_F(SidPlugin, DecodingThreadsEndWithThePlugIn) {
  // The first thread a process starts may bring a helper thread of a sanitizer's runtime; it comes first,
  // and the joined thread itself leaves the system's list only a moment later.
  const int alone = threadsOfProcess();
  std::thread([] {}).join();
  const int before = threadsSettlingAt(alone);
  const std::string path = write("rgb.sid", mg3test::writeLosslessFile(sidsamples::mg3Sample(96, 80, 3, 8, 2)));
  EXPECT_FALSE(readFrame(path).empty());
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  if (CPU_COUNT(&allowed) > 1 && std::getenv("QV_DECODE_THREADS") == nullptr) {
    EXPECT_GT(threadsOfProcess(), before);
  }
  plugin_.reset();
  EXPECT_EQ(threadsSettlingAt(before), before);
}

}  // namespace
