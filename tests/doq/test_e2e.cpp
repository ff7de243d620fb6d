// doqcodec.so driven through the `velim` host tool: written DOQ files come back as PNM images equal to
// the written pixels.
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

TEST_F(DoqThroughTheTool, GreyFileReadsAsItsPixels) {
  const std::string doq = write("grey.doq", PixelKind::Grey, 13, 17);
  ASSERT_EQ(velim("read " + doq + " --frame 0 --out " + folder.file("grey.pgm")), 0) << output;
  const Pnm pgm = readPnm(folder.file("grey.pgm"));
  EXPECT_EQ(pgm.magic, "P5");
  ASSERT_EQ(pgm.columns, 17);
  ASSERT_EQ(pgm.rows, 13);
  const std::vector<std::uint8_t> pixels = patternPixels(13, 17, PixelKind::Grey);
  EXPECT_EQ(pgm.pixels, std::string(pixels.begin(), pixels.end()));
}

TEST_F(DoqThroughTheTool, RgbFileReadsAsItsPixels) {
  const std::string doq = write("rgb.doq", PixelKind::Rgb, 9, 11);
  ASSERT_EQ(velim("read " + doq + " --frame 0 --out " + folder.file("rgb.ppm")), 0) << output;
  const Pnm ppm = readPnm(folder.file("rgb.ppm"));
  EXPECT_EQ(ppm.magic, "P6");
  ASSERT_EQ(ppm.columns, 11);
  ASSERT_EQ(ppm.rows, 9);
  const std::vector<std::uint8_t> pixels = patternPixels(9, 11, PixelKind::Rgb);
  EXPECT_EQ(ppm.pixels, std::string(pixels.begin(), pixels.end()));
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
