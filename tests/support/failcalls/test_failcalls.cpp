// The failing-calls library is what the sweeps of velim's failures stand on: a library that failed no call,
// or the wrong one, would let every sweep pass. These run system programs under it and look at what they
// met.
#include "FailCallCounts.h"
#include "PreloadedRun.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// Runs the shell command with the library preloaded and the settings before it; stderr joins stdout.
PreloadedRun underLibrary(const std::string &settings, const std::string &command) {
  return runPreloaded(FAILCALLS_LIBRARY, settings, command);
}

class FailCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(data_) << "some bytes\n";
    std::ofstream(other_) << "other bytes\n";
  }
  TempFolder folder_;
  std::string data_ = folder_.file("data.txt");
  std::string other_ = folder_.file("other.txt");
};

}  // namespace

TEST_F(FailCalls, APlainRunIsCountedAndUntouched) {
  const std::string counts = folder_.file("counts");
  const PreloadedRun run = underLibrary("FAILCALLS_COUNTS=" + counts, "cat " + data_);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "some bytes\n");
  const auto calls = failCallCounts(counts);
  EXPECT_GE(calls.at("read"), 2);  // the bytes, then the end
  EXPECT_GE(calls.at("open"), 1);
  EXPECT_EQ(calls.at("rename"), 0);
}

TEST_F(FailCalls, TheNamedCallFailsAtItsNumberWithItsErrno) {
  struct Case {
    std::string settings;
    std::string command;
    bool fails;
    std::string words;
  } cases[] = {
      {"FAILCALLS_CALL=read FAILCALLS_ERRNO=EIO", "cat " + data_, true, "Input/output error"},
      {"FAILCALLS_CALL=read FAILCALLS_ERRNO=ENOSPC", "cat " + data_, true, "No space left on device"},
      // Any errno that the C library names, and one given by its number.
      {"FAILCALLS_CALL=read FAILCALLS_ERRNO=ETIMEDOUT", "cat " + data_, true, "Connection timed out"},
      {"FAILCALLS_CALL=read FAILCALLS_ERRNO=" + std::to_string(ENOLINK), "cat " + data_, true, "Link has been severed"},
      {"FAILCALLS_CALL=read FAILCALLS_ERRNO=ENOSUCHERROR", "cat " + data_, true, "FAILCALLS_ERRNO names no errno"},
      {"FAILCALLS_CALL=open FAILCALLS_ERRNO=EACCES FAILCALLS_PATH=data.txt", "cat " + data_, true, "Permission denied"},
      // The path filter: a call on another file neither counts nor fails.
      {"FAILCALLS_CALL=read FAILCALLS_PATH=other.txt", "cat " + data_, false, "some bytes"},
      // The third read of a file that takes two does not come.
      {"FAILCALLS_CALL=read FAILCALLS_AT=3 FAILCALLS_PATH=data.txt", "cat " + data_, false, "some bytes"},
      {"FAILCALLS_CALL=rename FAILCALLS_ERRNO=EACCES", "mv " + data_ + " " + folder_.file("moved"), true,
       "Permission denied"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.settings + " " + c.command);
    const PreloadedRun run = underLibrary(c.settings, c.command);
    EXPECT_EQ(run.status != 0, c.fails) << run.output;
    EXPECT_NE(run.output.find(c.words), std::string::npos) << run.output;
  }
}

TEST_F(FailCalls, SeveralCallsFailWhenAsked) {
  // cat reads the data file twice; with both failing from the first, the second never succeeds either.
  const std::string counts = folder_.file("counts");
  const PreloadedRun run = underLibrary(
      "FAILCALLS_CALL=read FAILCALLS_TIMES=5 FAILCALLS_PATH=data.txt FAILCALLS_COUNTS=" + counts, "cat " + data_);
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(run.output.find("some bytes"), std::string::npos);
  EXPECT_EQ(failCallCounts(counts).at("read"), 1);  // cat gives up at the first failure
}
