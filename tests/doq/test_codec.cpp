/*
 * Calls DoqFormatCodec directly on small DOQ files written to a temporary folder and checks its
 * answers to the host: names, supported properties, recognition, opening and write access.
 * Recognition answers 0 for a DOQ file and 2 for everything else tried here, whereas opening a
 * missing file throws the host's exception. Expected texts are read from the codec's own string
 * library, so the fixture must set that library's path before a test asks for a string.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

#include "CodecConstantAnswers.h"
#include "DoqFileWriter.h"
#include "DoqFormatCodec.h"
#include "DoqStrings.h"
#include "TempFolder.h"
#include "velimcore/FormatCodecCorrelation.h"
#include "velimcore/FormatCodecPropertySetIterator.h"
#include "velimcore/ReadImageFileFrameInterface.h"
#include "velimcore/ReadImageFileInterface.h"
#include "velimcore/TestHooks.h"
#include "velimcore/VELIMException.h"

using namespace doqtest;

namespace {

// The correlation provider is set through a free function and would outlast the test that installs
// it, so TearDown removes it after each one.
class DoqCodecTest : public ::testing::Test {
 protected:
  void SetUp() override { useDoqStrings(); }
  void TearDown() override { Velim::testing::setExternalCorrelationProvider(nullptr); }

  // Only builds the path inside the temporary folder; the file need not exist.
  Velim::FileSpecifier spec(const std::string &name) { return Velim::FileSpecifier::fromUtf8(folder.file(name)); }

  TempFolder folder;
  DoqFormatCodec codec;
};

TEST_F(DoqCodecTest, VersionsAndConstantAnswers) {
  expectConstantAnswers(codec, {1, 1, 106, 0, 0, 5, {0, 2, 3}});
  EXPECT_EQ(codec.openWriteFile(spec("x.doq")), nullptr);
}

// The three names share one signature, so the table holds member pointers next to the string
// number each must load.
TEST_F(DoqCodecTest, DisplayStrings) {
  const struct {
    bool (DoqFormatCodec::*get)(Velim::StringBuffer &);
    unsigned id;
  } cases[] = {{&DoqFormatCodec::getFormatName, 16100},
               {&DoqFormatCodec::getFormatDescription, 16101},
               {&DoqFormatCodec::getFormatRemark, 16102}};
  for (const auto &c : cases) {
    Velim::StringBuffer text;
    EXPECT_TRUE((codec.*c.get)(text));
    EXPECT_EQ(text.characterType(), Velim::StringBuffer::Wide);
    EXPECT_EQ(text.utf16(), doqString(c.id));
    // If the library could not be loaded, both sides of the comparison could come back equally
    // empty, so the text itself is checked too.
    EXPECT_FALSE(text.isZero());
  }
  // The five format strings have consecutive numbers: index 0 is 16103 and index 4 is 16107.
  for (int index = 0; index < 5; ++index) {
    Velim::StringBuffer text;
    EXPECT_TRUE(codec.getFormatString(index, text));
    EXPECT_EQ(text.utf16(), doqString(16103 + index));
  }
}

// Identifier 0 is decided by the name: the zone's name is supported, an unknown name or null is
// not. For the other identifiers the name does not matter: 6 is supported with an unknown name,
// and 7 is refused even with the zone's.
TEST_F(DoqCodecTest, SupportedProperties) {
  Velim::StringBuffer zone;
  ASSERT_TRUE(codec.propertyNameFor(17, zone));
  EXPECT_EQ(zone.utf16(), doqString(16157));
  const Velim::StringBuffer other = Velim::StringBuffer::fromUtf16(u"no such property");
  const struct {
    int identifier;
    const Velim::StringBuffer *name;
    bool supported;
  } cases[] = {{0, &zone, true},  {0, &other, false}, {0, nullptr, false}, {2, nullptr, true},  {3, nullptr, true},
               {6, &other, true}, {7, &zone, false},  {1, nullptr, false}, {14, nullptr, false}};
  for (const auto &c : cases) EXPECT_EQ(codec.supportsProperty(c.identifier, c.name), c.supported) << c.identifier;
}

// Starts from a minimal header and takes away one record per row; losing one required record is
// enough for answer 2. The extension plays no part, as a.tif and plain are recognised.
TEST_F(DoqCodecTest, IdentifyTable) {
  const std::vector<std::uint8_t> pixels = patternPixels(8, 10, PixelKind::Grey);
  const struct {
    const char *name;
    const char *removed;
    const char *file;
    int answer;
  } cases[] = {
      {"minimal header", nullptr, "a.doq", 0},
      {"any extension", nullptr, "a.tif", 0},
      {"no extension", nullptr, "plain", 0},
      {"no BEGIN", "BEGIN_USGS_DOQ_HEADER", "a.doq", 2},
      {"no RASTER_ORDER", "RASTER_ORDER", "a.doq", 2},
      {"no BITS_PER_PIXEL", "BITS_PER_PIXEL", "a.doq", 2},
      {"no SAMPLES_AND_LINES", "SAMPLES_AND_LINES", "a.doq", 2},
      {"no END", "END_USGS_HEADER", "a.doq", 2},
  };
  for (const auto &c : cases) {
    DoqFileWriter w = DoqFileWriter::minimal(8, 10, PixelKind::Grey);
    if (c.removed) w.remove(c.removed);
    ASSERT_TRUE(w.write(folder.file(c.file), pixels));
    EXPECT_EQ(codec.identifyFile(spec(c.file), nullptr), c.answer) << c.name;
  }
  // A file that is missing or has no name is an ordinary 2 here, not an exception as in
  // openReadFile.
  EXPECT_EQ(codec.identifyFile(spec("missing.doq"), nullptr), 2);
  EXPECT_EQ(codec.identifyFile(Velim::FileSpecifier(u""), nullptr), 2);
  EXPECT_EQ(codec.identifyFile(Velim::FileSpecifier(), nullptr), 2);
  Velim::FileSpecifier unavailable = spec("a.doq");
  unavailable.setUnavailable(true);
  EXPECT_EQ(codec.identifyFile(unavailable, nullptr), 2);
}

// A DOQ file of 2 GiB or more lies beyond the stream's 32-bit positions, where rows cannot be read: it is
// not recognised, and its read file gives no frame. One byte less is a DOQ file as any other. The files
// are sparse, a header of 100000 x 100000 pixels over all of them.
TEST_F(DoqCodecTest, AFileOf2GiBOrMoreIsNotRecognised) {
  DoqFileWriter w = DoqFileWriter::minimal(8, 10, PixelKind::Grey);
  w.set("SAMPLES_AND_LINES", "100000 100000");
  const std::string path = folder.file("large.doq");
  ASSERT_TRUE(w.write(path, patternPixels(8, 10, PixelKind::Grey)));
  const struct {
    off_t size;
    int answer;
  } cases[] = {{(off_t{1} << 31) - 1, 0}, {off_t{1} << 31, 2}, {off_t{w.headerLength()} + 10000000000LL, 2}};
  // The limit falls between 2147483647 bytes, still recognised, and 2147483648. The last size is
  // the header plus 100000 x 100000 one-byte pixels, exactly what the header declares.
  for (const auto &c : cases) {
    // Truncating upwards keeps the header at the start and adds a hole, so the disk need not hold
    // gigabytes.
    ASSERT_EQ(truncate(path.c_str(), c.size), 0);
    EXPECT_EQ(codec.identifyFile(spec("large.doq"), nullptr), c.answer) << c.size;
    // Opening still succeeds for a file that is too large; only its frame is null.
    std::unique_ptr<Velim::ReadImageFileInterface> file(codec.openReadFile(spec("large.doq"), nullptr));
    ASSERT_NE(file, nullptr);
    std::unique_ptr<Velim::ReadImageFileFrameInterface> frame(file->openFrame(0));
    EXPECT_EQ(frame != nullptr, c.answer == 0) << c.size;
  }
}

// A file that cannot be opened: the stream's host exception reaches the caller (the host tells a
// missing file from an unreadable one by it), through both forms of the call.
TEST_F(DoqCodecTest, OpeningAMissingFileThrowsTheHostsExceptionAndLeavesNothing) {
  // A non-empty host set makes the read file own something when its stream fails to open; the leak
  // checker sees that set freed with the half-built read file.
  Velim::testing::setExternalCorrelationProvider(
      [](const Velim::FileSpecifier &, Velim::FormatCodecPropertySetIterator &set) {
        Velim::FormatCodecCorrelation c;
        c.setValid(true);
        set.appendProperty(c);
      });
  for (const bool withFinder : {true, false}) {
    // Each outcome writes its own text, so a failure shows whether the call returned a file,
    // returned null or threw something else.
    std::string message = "nothing thrown";
    try {
      Velim::ReadImageFileInterface *file =
          withFinder ? codec.openReadFile(spec("missing.doq"), nullptr) : codec.openReadFile(spec("missing.doq"));
      message = file ? "a read file" : "null";
      delete file;
    } catch (Velim::VELIMException *e) {
      // The exception is thrown as a pointer that the catcher owns, so its message is copied out
      // before the delete.
      message = e->message().utf8();
      delete e;
    }
    EXPECT_EQ(message, "Bad File name. Cannot open file.") << (withFinder ? "with" : "without") << " a finder";
  }
}

TEST_F(DoqCodecTest, ReopenReadFile) {
  ASSERT_TRUE(DoqFileWriter::minimal(8, 10, PixelKind::Grey)
                  .write(folder.file("a.doq"), patternPixels(8, 10, PixelKind::Grey)));
  std::unique_ptr<Velim::ReadImageFileInterface> first(codec.openReadFile(spec("a.doq")));
  ASSERT_NE(first, nullptr);
  // The first read file stays open meanwhile, and the caller owns both objects separately.
  std::unique_ptr<Velim::ReadImageFileInterface> second(codec.reopenReadFile(first.get()));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->getFileSpecifier().utf8(), folder.file("a.doq"));
  EXPECT_EQ(second->numFrames(), 1);
  EXPECT_EQ(codec.reopenReadFile(nullptr), nullptr);
}

TEST_F(DoqCodecTest, FileAccessCheckNeverTouchesAnExistingFile) {
  {
    // The inner block closes the stream, so the text is on disk before the codec looks at the
    // file.
    std::ofstream out(folder.file("existing.doq"));
    out << "keep me";
  }
  EXPECT_FALSE(codec.checkFileAccess(spec("existing.doq")));
  std::ifstream in(folder.file("existing.doq"));
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "keep me");

  // A free name answers true, and the check must leave no file behind under it.
  EXPECT_TRUE(codec.checkFileAccess(spec("new.doq")));
  struct stat st;
  EXPECT_NE(stat(folder.file("new.doq").c_str(), &st), 0) << "the probe file is removed";
}

}  // namespace
