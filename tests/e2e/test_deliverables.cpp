/*
 * Loads the built plug-ins as a host would and checks what they answer across the library
 * boundary. One test goes through loading, the codec's first answers and deletion, one compares
 * how three codecs report a file that is missing, and one identifies, opens and reads the frames
 * of the generated samples. In each, the plug-in must stay loaded until the objects its codec made
 * are gone.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "E2eSupport.h"
#include "HostSession.h"
#include "LoadedPlugin.h"
#include "RowReader.h"
#include "velimcore/velimcore.h"

using namespace Velim;

namespace {

// Keeps the size announced to begin apart from the number of rows that really arrive, so that a
// reader which announces the right size but stops early is noticed. The pixels themselves are not
// looked at.
class CountingSink : public RowSink {
 public:
  bool begin(int r, int c, PixelLayout) override {
    rows = r;
    columns = c;
    return true;
  }
  bool row(const unsigned char *) override {
    ++delivered;
    return true;
  }
  int rows = 0, columns = 0, delivered = 0;
};

TEST(Deliverables, EachLoadsAnswersAndIsDeletedInHostOrder) {
  // The deliverables built so far, and the frame's own test deliverable.
  std::vector<std::string> paths = LoadedPlugin::findIn(binFolder());
  // Added unconditionally, so the loop below has at least one plug-in to test even when the folder
  // holds none.
  paths.push_back(std::string(FRAME_TEST_DIR) + "/tcodec.so");
  TempFolder folder;
  std::string notAnImage = folder.path() + "/plain.txt";
  // The temporary stream is closed at the end of the statement, so the text is on disk before a
  // codec looks at it.
  std::ofstream(notAnImage) << "not an image of any format\n";
  for (const std::string &path : paths) {
    SCOPED_TRACE(path);
    std::string error;
    std::unique_ptr<LoadedPlugin> plugin = LoadedPlugin::load(path, error);
    ASSERT_NE(plugin, nullptr) << error;
    ImageFormatCodec *codec = plugin->codec();
    ASSERT_NE(codec, nullptr) << "its resource library should lie beside it";
    int major = 0, minor = 0;
    codec->getApiVersion(major, minor);
    EXPECT_EQ(major, 6);
    EXPECT_EQ(minor, 0);
    StringBuffer name;
    EXPECT_TRUE(codec->getFormatName(name));
    EXPECT_FALSE(name.isZero());
    DefaultFindFile finder;
    // Zero means that the codec takes the file, so both a readable file of no known format and a
    // missing one must give something else.
    EXPECT_NE(codec->identifyFile(FileSpecifier::fromUtf8(notAnImage), &finder), 0);
    EXPECT_NE(codec->identifyFile(FileSpecifier::fromUtf8(folder.path() + "/missing.sid"), &finder), 0);
    // Deleted by hand while the name and the finder still exist and the trace still names the
    // path. The codec pointer came from the plug-in and must not be used after this.
    plugin.reset();
  }
}

// A file that cannot be opened, as each codec answers the host: sidcodec with a read file whose frame
// is null, fastcodec with no read file, doqcodec with the stream's host exception, which crosses the
// library boundary to the caller.
TEST(Deliverables, AFileThatCannotBeOpenedIsAnsweredAsEachCodecDoes) {
  TempFolder folder;
  const struct {
    const char *plugin, *file, *answer;
  } cases[] = {
      {"sidcodec.so", "missing.sid", "a read file without a frame"},
      {"fastcodec.so", "missing_HPN.FST", "null"},
      {"doqcodec.so", "missing.doq", "Bad File name. Cannot open file."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.plugin);
    std::string error;
    std::unique_ptr<LoadedPlugin> plugin = LoadedPlugin::load(binFolder() + "/" + c.plugin, error);
    ASSERT_NE(plugin, nullptr) << error;
    ASSERT_NE(plugin->codec(), nullptr);
    DefaultFindFile finder;
    std::string answer;
    try {
      std::unique_ptr<ReadImageFileInterface> file(
          plugin->codec()->openReadFile(FileSpecifier::fromUtf8(folder.path() + "/" + c.file), &finder));
      // Declared after the read file, so it is destroyed first; both go before the plug-in, which
      // lives outside the try block.
      std::unique_ptr<ReadImageFileFrameInterface> frame(file ? file->openFrame(0) : nullptr);
      answer = !file ? "null" : frame ? "a frame" : "a read file without a frame";
    } catch (VELIMException *e) {
      // The exception arrives as a pointer that the catcher must delete. Its text is copied into
      // the answer first, and the plug-in that threw it is still loaded at this point.
      answer = e->message().utf8();
      delete e;
    }
    EXPECT_EQ(answer, c.answer);
  }
}

TEST(Samples, EveryFrameReadsThroughTheHostRoad) {
  if (!std::filesystem::exists(MAKE_SAMPLES)) GTEST_SKIP() << "no sample maker built yet";
  TempFolder folder;
  std::vector<std::string> samples;
  ASSERT_TRUE(makeSamples(folder.path(), samples));
  HostSession session(binFolder());
  for (const std::string &sample : samples) {
    SCOPED_TRACE(sample);
    FileSpecifier file = FileSpecifier::fromUtf8(sample);
    LoadedPlugin *plugin = session.recogniser(session.identify(file));
    ASSERT_NE(plugin, nullptr) << "no codec recognises the sample";
    std::unique_ptr<ReadImageFileInterface> readFile(plugin->codec()->openReadFile(file, session.finder()));
    ASSERT_NE(readFile, nullptr);
    ASSERT_GT(readFile->numFrames(), 0);
    for (int i = 0; i < readFile->numFrames(); ++i) {
      std::unique_ptr<ReadImageFileFrameInterface> frame(readFile->openFrame(i));
      ASSERT_NE(frame, nullptr);
      // The set may be null, which the unique_ptr accepts. It is released before the rows are
      // read, so reading must work without it.
      std::unique_ptr<FormatCodecPropertySetIterator> properties(frame->getPropertySet());
      properties.reset();
      PixelLayout layout;
      // A frame whose bits per pixel have no layout here is still opened and asked for its
      // properties, but its rows are not checked.
      if (!pixelLayoutOf(frame->getBitsPerPixel(), layout)) continue;
      int rows = 0, columns = 0;
      frame->getSize(rows, columns);
      CountingSink sink;
      std::string error;
      ASSERT_TRUE(readRows(*frame, RowRequest(), sink, error)) << error;
      EXPECT_EQ(sink.rows, rows);
      EXPECT_EQ(sink.columns, columns);
      // Compared with the frame's own size: a frame of 100 rows must cause exactly 100 calls of
      // row.
      EXPECT_EQ(sink.delivered, rows);
    }
  }
}

}  // namespace
