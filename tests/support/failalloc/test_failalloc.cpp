// The failing allocator is what the memory sweeps stand on: a library that failed no allocation, or one
// past the run, would let every sweep pass. These run a system program under it and look at what it met.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "PreloadedRun.h"
#include "TempFolder.h"
#include "failalloc/FailAllocCount.h"

namespace {

// Runs the shell command with the library preloaded and the settings before it; stderr joins stdout.
PreloadedRun underLibrary(const std::string &settings, const std::string &command) {
  return runPreloaded(FAILALLOC_LIBRARY, settings, command);
}

bool saysMemory(const std::string &output) {
  return output.find("memory exhausted") != std::string::npos ||
         output.find("Cannot allocate memory") != std::string::npos;
}

}  // namespace

// ls lists a file and says when memory ran out: every run of it in turn, from the last allocation of
// a plain run down, keeps its listing until one fails and says so, and none past the count fails.
TEST(FailAlloc, ThePlainRunIsCountedAndItsNthAllocationFails) {
  TempFolder folder;
  std::ofstream(folder.file("listed")) << "x";
  const std::string list = "ls " + folder.path() + "/listed", counts = folder.file("counts");
  const PreloadedRun plain = underLibrary("FAILALLOC_COUNTS=" + counts, list);
  ASSERT_EQ(plain.status, 0) << plain.output;
  ASSERT_EQ(plain.output, folder.file("listed") + "\n");
  const long total = failAllocCount(counts);
  ASSERT_GT(total, 10);

  const PreloadedRun past = underLibrary("FAILALLOC_AT=" + std::to_string(total + 1), list);
  EXPECT_EQ(past.status, 0);
  EXPECT_EQ(past.output, folder.file("listed") + "\n");

  long failed = 0;
  for (long n = total; n >= 1 && failed == 0; --n) {
    const PreloadedRun run = underLibrary("FAILALLOC_AT=" + std::to_string(n), list);
    if (run.status == 0) {
      EXPECT_EQ(run.output, folder.file("listed") + "\n") << n;
      continue;
    }
    EXPECT_TRUE(saysMemory(run.output)) << n << ": " << run.output;
    failed = n;
  }
  ASSERT_NE(failed, 0) << "no allocation of ls failed";

  // The failing call's stack names the allocator it went through.
  const std::string trace = folder.file("trace");
  const PreloadedRun traced =
      underLibrary("FAILALLOC_AT=" + std::to_string(failed) + " FAILALLOC_TRACE=" + trace, list);
  EXPECT_NE(traced.status, 0);
  std::ifstream in(trace);
  const std::string stack((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(stack.find("libfailalloc.so"), std::string::npos) << stack;
  EXPECT_NE(stack.find("alloc"), std::string::npos) << stack;
}
