/*
 * Runs the built command line program as a child process on a small two-band product and checks
 * its exit, its printed JSON and the images it writes. SetUp() writes the product before each
 * test; a test that then changes `product` writes it again itself and goes on using the names in
 * `written`. Output comes back through the pipe in velim(), images through fileBytes().
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "FastProductWriter.h"
#include "PluginLibrary.h"
#include "TempFolder.h"

namespace {

using nlohmann::json;

std::string fileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the host tool; answers its exit status and its standard output.
int velim(const std::string &arguments, std::string &output) {
  // Error output is dropped, so that `output` holds nothing but what is parsed as JSON.
  const std::string command = deliverableFolder() + "/velim " + arguments + " 2>/dev/null";
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  output.clear();
  char chunk[4096];
  for (size_t got; (got = fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, got);
  // This is the wait status, in which an exit code of 1 appears as 256 on Linux, so callers
  // compare it with 0 only.
  return pclose(pipe);
}

class FastTool : public ::testing::Test {
 protected:
  void SetUp() override {
    product.folder = folder.path();
    product.bands = "12";
    written = fasttest::writeFastProduct(product);
  }
  TempFolder folder;
  fasttest::FastProduct product;
  fasttest::WrittenFast written;
};

TEST_F(FastTool, InfoPrintsFramesPropertiesAndCorrelation) {
  std::string output;
  ASSERT_EQ(velim("info " + written.header, output), 0);
  const json report = json::parse(output);
  ASSERT_EQ(report.at("numFrames"), 2);
  for (const json &frame : report.at("frames")) {
    EXPECT_EQ(frame.at("rows"), product.linesPerBand);
    EXPECT_EQ(frame.at("columns"), product.pixelsPerLine);
    EXPECT_EQ(frame.at("bitsPerPixel"), 8);
    ASSERT_EQ(frame.at("properties").size(), 26u);
    const json &correlation = frame.at("correlation");
    EXPECT_EQ(correlation.at("insertionPoint").at(0), 400000.0);
    EXPECT_EQ(correlation.at("insertionPoint").at(1), 4499640.0);
    EXPECT_EQ(correlation.at("valid"), true);
  }
  const json &first = report.at("frames").at(0).at("properties");
  EXPECT_EQ(first.at(3).at("value"), "L71TEST_B10.FST");
  EXPECT_EQ(first.at(15).at("value"), product.requestId);
}

TEST_F(FastTool, ReadWritesTheBandAsPgm) {
  std::string output;
  const std::string whole = folder.file("whole.pgm");
  // Naming a band file instead of the header still opens the whole product, so frame 1 is the
  // second band.
  ASSERT_EQ(velim("read " + written.bandFiles[1] + " --frame 1 --out " + whole, output), 0);
  const std::string pgmHeader = "P5\n24 12\n255\n";
  EXPECT_EQ(fileBytes(whole), pgmHeader + fileBytes(written.bandFiles[1]));

  const std::string part = folder.file("part.pgm");
  ASSERT_EQ(velim("read " + written.header + " --frame 0 --region 5,10,6,19 --out " + part, output), 0);
  const std::string band = fileBytes(written.bandFiles[0]);
  // The region is start row, start column, end row, end column, ends included: two rows of ten
  // bytes, from offsets 130 and 154 of the band file.
  const std::string expected = "P5\n10 2\n255\n" + band.substr(5 * 24 + 10, 10) + band.substr(6 * 24 + 10, 10);
  EXPECT_EQ(fileBytes(part), expected);
}

TEST_F(FastTool, InfoShowsBytesThatAreNotUtf8AsReplacementCharacters) {
  // The byte FF cannot occur in UTF-8. The literal is split because the digits 84 would otherwise
  // be read as part of the hex escape.
  product.ellipsoid =
      "WGS\xFF"
      "84";
  fasttest::writeFastProduct(product);
  std::string output;
  ASSERT_EQ(velim("info " + written.header, output), 0);
  ASSERT_TRUE(json::accept(output)) << output;
  EXPECT_NE(output.find("\"WGS\xEF\xBF\xBD"
                        "84\""),
            std::string::npos)
      << output;
}

TEST_F(FastTool, BrokenProductsAreRefused) {
  std::string output;
  // One byte missing from one band is enough for both commands to fail.
  product.sizeDelta = {{'1', -1}};
  fasttest::writeFastProduct(product);
  EXPECT_NE(velim("info " + written.header, output), 0);
  EXPECT_NE(velim("read " + written.header + " --frame 0 --out " + folder.file("x.pgm"), output), 0);
}

}  // namespace
