// A host that loads several deliverables binds each call to the first definition it finds, so a
// deliverable that exported its own helpers would serve another one's calls.
#include <gtest/gtest.h>

#include <cstdio>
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

// What the loader lists for the object: every shared library it needs, directly or not.
std::string neededLibraries(const std::string &path) {
  std::string listing;
  FILE *pipe = popen(("ldd " + path + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return listing;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) listing.append(buffer, n);
  pclose(pipe);
  return listing;
}

const char *const geoLibraries[] = {"libgdal", "libproj", "libgeotiff"};

// Loading a deliverable loads no GDAL: only the coordinate-system library needs it, and the kit opens
// that library when an image first asks for a coordinate-system text.
class DeliverableLibraries : public ::testing::TestWithParam<std::string> {};

TEST_P(DeliverableLibraries, NeedNoGdal) {
  const std::string listing = neededLibraries(GetParam());
  ASSERT_NE(listing.find("libc.so"), std::string::npos) << listing;
  for (const char *library : geoLibraries) EXPECT_EQ(listing.find(library), std::string::npos) << listing;
}

INSTANTIATE_TEST_SUITE_P(Exports, DeliverableLibraries, ::testing::ValuesIn(deliverables()),
                         [](const ::testing::TestParamInfo<std::string> &info) { return fileStem(info.param); });

TEST(GeoLibrary, NeedsGdalAndExportsTheKitsEntry) {
  const std::string listing = neededLibraries(VELIM_GEO_LIBRARY);
  for (const char *library : geoLibraries) EXPECT_NE(listing.find(library), std::string::npos) << listing;
  std::set<std::string> names;
  ASSERT_TRUE(readDefinedDynamicSymbols(VELIM_GEO_LIBRARY, names));
  EXPECT_EQ(names.count("qvGeoMetadataToWkt"), 1u);
}

// Every shared object of the system keeps its thread-local state in the static TLS area: a host may load
// it late, and a block that the dynamic linker allocates per thread on first use is one that the
// sanitizer runtime of this platform's compiler may misread (when it starts 16 bytes into a page),
// failing the host's leak check at exit.
TEST(SharedObjects, AskForNoDynamicThreadLocalBlock) {
  std::vector<std::string> objects = deliverables();
  for (const char *library : {VELIM_PLATFORM_LIBRARY, VELIM_GEO_LIBRARY, VELIM_HOST_LIBRARY})
    objects.push_back(library);
  for (const std::string &object : objects) {
    size_t count = 0;
    ASSERT_TRUE(countDynamicTlsRelocations(object, count)) << object;
    EXPECT_EQ(count, 0u) << object;
  }
}

TEST(PlatformExports, CarryNoTestSwitch) {
  std::set<std::string> names;
  ASSERT_TRUE(readDefinedDynamicSymbols(VELIM_PLATFORM_LIBRARY, names));
  EXPECT_GT(names.count("_Z11LoadStringWPvjPDsi"), 0u);
  for (const std::string &name : names)
    for (const char *hook : {"lowio", "win32RegistryReset", "win32RegistryOpenedKeys", "win32Seam"})
      EXPECT_EQ(name.find(hook), std::string::npos) << name;
}

}  // namespace
