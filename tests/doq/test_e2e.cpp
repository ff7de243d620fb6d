// doqcodec.so driven through the `velim` host tool: written DOQ files come back as PNM images equal to
// the written pixels, or as no rows when their pixels are not stored as the codec reads them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "DoqFileWriter.h"
#include "TempFolder.h"

using namespace doqtest;

namespace {

struct Pnm {
  std::string magic;
  int columns = 0, rows = 0, maximum = 0;
  std::string pixels;
};

Pnm readPnm(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  Pnm pnm;
  in >> pnm.magic >> pnm.columns >> pnm.rows >> pnm.maximum;
  in.get();
  pnm.pixels.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return pnm;
}

class DoqThroughTheTool : public ::testing::Test {
 protected:
  // Runs velim with the deliverables beside it; answers its exit status, its output in `output`.
  int velim(const std::string &arguments) {
    const std::string log = folder.file("velim.log");
    const std::string command = std::string(VELIM_TOOL) + " " + arguments + " > " + log + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string write(const std::string &name, PixelKind kind, int rows, int columns) {
    const std::string path = folder.file(name);
    EXPECT_TRUE(DoqFileWriter::full(rows, columns, kind).write(path, patternPixels(rows, columns, kind)));
    return path;
  }

  TempFolder folder;
  std::string output;
};

// A file reads as the PNM of its pixels; one whose header says its pixels are compressed gives no rows.
TEST_F(DoqThroughTheTool, FilesReadAsTheirPixelsOrNotAtAll) {
  const struct {
    const char *name;
    PixelKind kind;
    int rows, columns;
    const char *compression;  // replaces COMPRESSION when not null
    const char *magic;        // null: the file gives no rows
  } cases[] = {
      {"grey", PixelKind::Grey, 13, 17, nullptr, "P5"},
      {"rgb", PixelKind::Rgb, 9, 11, nullptr, "P6"},
      {"jpeg", PixelKind::Grey, 13, 17, "JPEG", nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string doq = folder.file(std::string(c.name) + ".doq");
    DoqFileWriter w = DoqFileWriter::full(c.rows, c.columns, c.kind);
    if (c.compression) w.set("COMPRESSION", c.compression);
    const std::vector<std::uint8_t> pixels = patternPixels(c.rows, c.columns, c.kind);
    ASSERT_TRUE(w.write(doq, pixels));
    const std::string out = folder.file(std::string(c.name) + ".pnm");
    const int status = velim("read " + doq + " --frame 0 --out " + out);
    if (!c.magic) {
      EXPECT_NE(status, 0) << output;
      EXPECT_NE(output.find("frame 0 gives no rows: the header says COMPRESSION JPEG"), std::string::npos) << output;
      continue;
    }
    ASSERT_EQ(status, 0) << output;
    const Pnm pnm = readPnm(out);
    EXPECT_EQ(pnm.magic, c.magic);
    ASSERT_EQ(pnm.columns, c.columns);
    ASSERT_EQ(pnm.rows, c.rows);
    EXPECT_EQ(pnm.pixels, std::string(pixels.begin(), pixels.end()));
  }
}

TEST_F(DoqThroughTheTool, RegionOfAGreyFile) {
  const std::string doq = write("grey.doq", PixelKind::Grey, 13, 17);
  ASSERT_EQ(velim("read " + doq + " --frame 0 --out " + folder.file("part.pgm") + " --region 2,3,5,8"), 0) << output;
  const Pnm pgm = readPnm(folder.file("part.pgm"));
  ASSERT_EQ(pgm.columns, 6);
  ASSERT_EQ(pgm.rows, 4);
  ASSERT_EQ(pgm.pixels.size(), 24u);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 6; ++c)
      EXPECT_EQ(static_cast<std::uint8_t>(pgm.pixels[r * 6 + c]), pixelValue(2 + r, 3 + c, 0)) << r << "," << c;
}

TEST_F(DoqThroughTheTool, InfoShowsThePropertiesAndThePlacement) {
  const std::string doq = write("grey.doq", PixelKind::Grey, 13, 17);
  ASSERT_EQ(velim("info " + doq), 0) << output;
  for (const char *text : {"doqcodec", "Coordinate zone", "SPRING VALLEY WEST", "Primary correlation", "UTM zone 12"})
    EXPECT_NE(output.find(text), std::string::npos) << text << "\n" << output;
}

// Header texts are bytes: 0xFF and a lone continuation byte are no UTF-8, and the tool once aborted on them.
TEST_F(DoqThroughTheTool, InfoShowsBytesThatAreNotUtf8AsReplacementCharacters) {
  const std::string doq = folder.file("bytes.doq");
  ASSERT_TRUE(DoqFileWriter::full(5, 6, PixelKind::Grey)
                  .set("SOURCE_IMAGE_ID", "\"NAPP \xFF\x80 12\"")
                  .write(doq, patternPixels(5, 6, PixelKind::Grey)));
  ASSERT_EQ(velim("info " + doq), 0) << output;
  EXPECT_TRUE(nlohmann::json::accept(output)) << output;
  EXPECT_NE(output.find("NAPP \xEF\xBF\xBD\xEF\xBF\xBD 12"), std::string::npos) << output;
}

TEST_F(DoqThroughTheTool, FileWithoutItsHeaderIsNotRecognised) {
  const std::string path = folder.file("plain.doq");
  std::ofstream(path) << std::string(200, 'x');
  EXPECT_EQ(velim("info " + path), 1) << output;
}

}  // namespace
