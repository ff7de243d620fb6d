// A host that loads several deliverables binds each call to the first definition it finds, so a
// deliverable that exported its own helpers would serve another one's calls.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ElfDynamicSymbols.h"

namespace {

std::vector<std::string> deliverables() {
  std::vector<std::string> paths;
  std::istringstream list(VELIM_DELIVERABLES);
  for (std::string path; std::getline(list, path, ',');) paths.push_back(path);
  return paths;
}

std::string fileStem(const std::string &path) {
  const std::string name = path.substr(path.find_last_of('/') + 1);
  return name.substr(0, name.find('.'));
}

class DeliverableExports : public ::testing::TestWithParam<std::string> {};

TEST_P(DeliverableExports, OnlyTheFrameEntryPoints) {
  std::set<std::string> names;
  ASSERT_TRUE(readDefinedDynamicSymbols(GetParam(), names)) << GetParam();
  const std::set<std::string> entryPoints = {"_Z14newFormatCodecv", "_Z18getResourceDLLNamev",
                                             "External_Codec_EntryPoint", "External_Error_EntryPoint"};
  EXPECT_EQ(names, entryPoints);
}

INSTANTIATE_TEST_SUITE_P(Exports, DeliverableExports, ::testing::ValuesIn(deliverables()),
                         [](const ::testing::TestParamInfo<std::string> &info) { return fileStem(info.param); });

TEST(PlatformExports, CarryNoTestSwitch) {
  std::set<std::string> names;
  ASSERT_TRUE(readDefinedDynamicSymbols(VELIM_PLATFORM_LIBRARY, names));
  EXPECT_GT(names.count("_Z11LoadStringWPvjPDsi"), 0u);
  for (const std::string &name : names)
    for (const char *hook : {"lowio", "win32RegistryReset", "win32RegistryOpenedKeys", "win32Seam"})
      EXPECT_EQ(name.find(hook), std::string::npos) << name;
}

}  // namespace
