// sidcodec.so reaches GDAL through the coordinate-system library beside it, loaded the first time an
// image needs a WKT text. In a plug-in folder without that library the plug-ins still load and every
// image reads as before; the host tool's stderr says once what could not be loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "E2eSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string tool = VELIM_TOOL;

struct ToolRun {
  int status = -1;
  std::string out, errors;
};

// Runs the tool with its standard output and its standard error kept apart.
ToolRun runTool(const std::string &arguments, const TempFolder &scratch) {
  const std::string outFile = scratch.path() + "/stdout";
  ToolRun run;
  run.status = runCommand("{ " + tool + " " + arguments + " 2>&1 >" + outFile + "; }", run.errors, false);
  std::ifstream in(outFile, std::ios::binary);
  run.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
}

// The report of `velim info` without the units of the frame's correlation, which `units` gets.
std::string withoutUnits(const std::string &report, int &units) {
  nlohmann::ordered_json json = nlohmann::ordered_json::parse(report);
  nlohmann::ordered_json &frame = json["frames"][0];
  units = frame["correlation"]["units"];
  for (nlohmann::ordered_json *correlation : {&frame["correlation"], &frame["properties"][0]["value"]}) {
    correlation->erase("units");
    correlation->erase("unitsName");
  }
  return json.dump();
}

class GeoLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::string> made;
    ASSERT_TRUE(makeSamples(samples_.path(), made));
    for (const char *name : {"sid/mg3grey.sid", "sid/mg3utm.sid"})
      ASSERT_NE(std::find(made.begin(), made.end(), samples_.path() + "/" + name), made.end()) << name;
    // The three deliverables and their language libraries, without the coordinate-system library.
    for (const char *name : {"sidcodec", "fastcodec", "doqcodec"})
      for (const std::string &file : {std::string(name) + ".so", std::string(name) + "enu.dll"})
        fs::copy_file(binFolder() + "/" + file, withoutGeo_.path() + "/" + file);
  }

  std::string sample(const char *name) const { return samples_.path() + "/sid/" + name; }
  std::string withoutGeo() const { return " --plugin-dir " + withoutGeo_.path(); }

  TempFolder samples_, withoutGeo_, scratch_;
};

TEST_F(GeoLibrary, FoundBesideThePlugIn) {
  ASSERT_TRUE(fs::exists(binFolder() + "/qvgeo.so"));
  for (const std::string &arguments : {std::string("codecs"), "info " + sample("mg3utm.sid")}) {
    const ToolRun run = runTool(arguments + " --plugin-dir " + binFolder(), scratch_);
    EXPECT_EQ(run.status, 0) << arguments << "\n" << run.errors;
    EXPECT_EQ(run.errors, "") << arguments;
  }
}

TEST_F(GeoLibrary, WithoutItThePlugInsLoadAndImagesRead) {
  const ToolRun codecs = runTool("codecs" + withoutGeo(), scratch_);
  EXPECT_EQ(codecs.status, 0) << codecs.errors;
  EXPECT_EQ(codecs.errors, "");
  for (const char *plugin : {"sidcodec.so", "fastcodec.so", "doqcodec.so"})
    EXPECT_NE(codecs.out.find(plugin), std::string::npos) << plugin;

  // An image without a coordinate-system description needs no library and says nothing.
  const ToolRun plain = runTool("info " + sample("mg3grey.sid") + withoutGeo(), scratch_);
  EXPECT_EQ(plain.status, 0) << plain.errors;
  EXPECT_EQ(plain.errors, "");

  // An image whose EPSG code asks for a WKT text is described as with the library, apart from the units
  // of its placement, which only the coordinate system tells (metres there, unknown here); one line says
  // why it has no text.
  const ToolRun placed = runTool("info " + sample("mg3utm.sid") + withoutGeo(), scratch_);
  const ToolRun withLibrary = runTool("info " + sample("mg3utm.sid") + " --plugin-dir " + binFolder(), scratch_);
  EXPECT_EQ(placed.status, 0) << placed.errors;
  int unitsWithout = -1, unitsWith = -1;
  EXPECT_EQ(withoutUnits(placed.out, unitsWithout), withoutUnits(withLibrary.out, unitsWith));
  EXPECT_EQ(unitsWithout, 0);
  EXPECT_EQ(unitsWith, 4);
  EXPECT_EQ(std::count(placed.errors.begin(), placed.errors.end(), '\n'), 1) << placed.errors;
  EXPECT_EQ(placed.errors.rfind("velim: sidcodec.so: ", 0), 0u) << placed.errors;
  EXPECT_NE(placed.errors.find(withoutGeo_.path() + "/qvgeo.so"), std::string::npos) << placed.errors;

  const std::string without = scratch_.path() + "/without.pnm", with = scratch_.path() + "/with.pnm";
  EXPECT_EQ(runTool("read " + sample("mg3utm.sid") + " --frame 0 --out " + without + withoutGeo(), scratch_).status, 0);
  EXPECT_EQ(runTool("read " + sample("mg3utm.sid") + " --frame 0 --out " + with, scratch_).status, 0);
  EXPECT_FALSE(fileBytes(with).empty());
  EXPECT_EQ(fileBytes(without), fileBytes(with));
}

}  // namespace
