#include <gtest/gtest.h>

#include <fstream>

#include "E2eSupport.h"

namespace {

const std::string tool = VELIM_TOOL;
const std::string testPlugins = std::string(" --plugin-dir ") + FRAME_TEST_DIR;

TEST(Tool, ListsTheCodecsOfAFolder) {
  std::string output;
  ASSERT_EQ(runCommand(tool + " codecs" + testPlugins, output, false), 0);
  EXPECT_NE(output.find("\"plugin\": \"tcodec.so\""), std::string::npos) << output;
  EXPECT_NE(output.find("\"name\": \"frame test enu\""), std::string::npos) << output;
  EXPECT_NE(output.find("\"apiVersion\": \"6.0\""), std::string::npos) << output;
}

TEST(Tool, FailuresExitNonZeroWithOneLine) {
  TempFolder folder;
  std::string plain = folder.path() + "/plain.txt";
  std::ofstream(plain) << "text\n";
  const std::string commands[] = {
      tool + " info" + testPlugins + " " + plain,
      tool + " read" + testPlugins + " " + plain + " --frame 0 --out " + folder.path() + "/out.pnm",
      tool + " read" + testPlugins + " " + plain + " --frame x --out " + folder.path() + "/out.pnm",
      tool + " read" + testPlugins + " " + plain + " --frame 0 --out o.pnm --region 1,2,3",
  };
  for (const std::string &command : commands) {
    std::string output;
    EXPECT_EQ(runCommand(command, output, true), 1) << command;
    EXPECT_EQ(output.rfind("velim: ", 0), 0u) << output;
    EXPECT_EQ(output.find('\n'), output.size() - 1) << output;
  }
}

TEST(Tool, DescribesAndReadsEverySampleWithThePlugInsBesideIt) {
  if (!std::filesystem::exists(MAKE_SAMPLES)) GTEST_SKIP() << "no sample maker built yet";
  TempFolder folder;
  std::vector<std::string> samples;
  ASSERT_TRUE(makeSamples(folder.path(), samples));
  for (const std::string &sample : samples) {
    std::string output;
    EXPECT_EQ(runCommand(tool + " info " + sample, output, true), 0) << output;
    EXPECT_NE(output.find("\"frames\""), std::string::npos) << output;
    EXPECT_EQ(runCommand(tool + " read " + sample + " --frame 0 --out " + sample + ".pnm", output, true), 0) << output;
    std::ifstream pnm(sample + ".pnm", std::ios::binary);
    std::string magic;
    pnm >> magic;
    EXPECT_TRUE(magic == "P5" || magic == "P6") << sample;
  }
}

TEST(Tool, HelpNamesEveryCommand) {
  std::string output;
  ASSERT_EQ(runCommand(tool + " --help", output, false), 0);
  for (const char *word : {"codecs", "info", "read", "--region", "--subsample", "--plugin-dir"})
    EXPECT_NE(output.find(word), std::string::npos) << word;
  ASSERT_EQ(runCommand(tool + " read --help", output, false), 0);
  EXPECT_NE(output.find("inclusive"), std::string::npos);
}

} // namespace
