// sidcodec.so loaded as the host loads it, over MrSID files of our own writers: which files it
// recognises, and what a file that does not open gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "E2eSupport.h"
#include "LoadedPlugin.h"
#include "MG3LosslessImage.h"
#include "MrSIDSamples.h"
#include "velimcore/velimcore.h"

using namespace Velim;

namespace {

using Bytes = std::vector<uint8_t>;

class SidPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    plugin_ = LoadedPlugin::load(binFolder() + "/sidcodec.so", error);
    ASSERT_NE(plugin_, nullptr) << error;
    ASSERT_NE(plugin_->codec(), nullptr) << "its resource library should lie beside it";
  }

  ImageFormatCodec &codec() { return *plugin_->codec(); }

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

}  // namespace
