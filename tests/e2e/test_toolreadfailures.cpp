// `velim info` and `velim read` of the MG2, DOQ and FAST samples when a system call that reads FILE (or a
// file that goes with it, a band file) fails, as a disk, NFS or FUSE make them fail: a library preloaded
// into the tool fails one call of one function, with EIO or with EINTR (which a signal gives on NFS, FUSE
// and FIFOs). An interrupted call is made again, so that the run gives the plain answer; a call that fails
// either changes nothing (a close once the bytes are read) or makes the run exit 1 with "cannot read
// FILE: Input/output error", and the JSON that `info` printed is whole as far as it goes. Never an answer
// with less in it and exit 0, nor a failure in other words ("not recognised", "cannot be opened").
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "E2eSupport.h"
#include "failcalls/FailCallCounts.h"
#include "failcalls/FailCallRuns.h"

namespace {

struct ToolRun {
  int exit = -1;
  std::string printed, said;
};

struct Sweep {
  const char *name;
  const char *sample;  // as the sample maker names it, under its folder
  bool info;           // `info FILE`, else `read FILE --frame 0 --out -`
};

const Sweep sweeps[] = {
    {"mg2_info", "sid/mg2rgb.sid", true},        {"mg2_read", "sid/mg2rgb.sid", false},
    {"doq_info", "doq/grey.doq", true},          {"doq_read", "doq/grey.doq", false},
    {"fast_info", "fast/L71TEST_HRF.FST", true}, {"fast_read", "fast/L71TEST_HRF.FST", false},
};

class ReadFailures : public ::testing::TestWithParam<Sweep> {
 protected:
  void SetUp() override {
    std::vector<std::string> samples;
    ASSERT_TRUE(makeSamples(work_.path() + "/samples", samples));
    file_ = work_.path() + "/samples/" + GetParam().sample;
    watched_ = file_.substr(0, file_.rfind('/'));
  }

  std::vector<std::string> arguments() const {
    if (GetParam().info) return {"info", file_};
    return {"read", file_, "--frame", "0", "--out", "-"};
  }

  // Runs the tool once for each environment, several at a time, each printing into files of its own.
  std::vector<ToolRun> runAll(const std::vector<std::vector<std::string>> &environments) {
    std::vector<ToolRun> runs(environments.size());
    const size_t together = std::max(2u, std::thread::hardware_concurrency() / 4);
    for (size_t first = 0; first < runs.size(); first += together) {
      const size_t last = std::min(runs.size(), first + together);
      std::vector<pid_t> children;
      for (size_t i = first; i < last; ++i) {
        const int printed = open(outputOf(i, "printed").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int said = open(outputOf(i, "said").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ToolStart how;
        how.folder = work_.path();
        how.output = printed;
        how.error = said;
        how.environment = preloaded(environments[i]);
        children.push_back(startTool(arguments(), how));
        close(printed);
        close(said);
      }
      for (size_t i = first; i < last; ++i) {
        const pid_t child = children[i - first];
        runs[i].exit = child > 0 ? exitWithin(child) : -1;
        runs[i].printed = fileBytes(outputOf(i, "printed"));
        runs[i].said = fileBytes(outputOf(i, "said"));
      }
    }
    return runs;
  }

  std::string outputOf(size_t run, const char *what) const { return work_.path() + "/" + what + std::to_string(run); }

  TempFolder work_;
  std::string file_, watched_;
};

// Each call of the read path fails in turn, sampled to a few of each function (a number of them set by
// VELIM_READ_SWEEP_SAMPLES, 12 by default), with EIO and with EINTR.
TEST_P(ReadFailures, EachCallOfTheReadPathFailsInTurn) {
  const char *setting = std::getenv("VELIM_READ_SWEEP_SAMPLES");
  const long samples = setting != nullptr && std::atol(setting) > 1 ? std::atol(setting) : 12;
  const std::string counts = work_.path() + "/counts";
  const ToolRun plain = runAll({{"FAILCALLS_COUNTS=" + counts, "FAILCALLS_PATH=" + watched_}}).front();
  ASSERT_EQ(plain.exit, 0) << plain.said;
  ASSERT_EQ(plain.said, "");
  struct Failure {
    std::string call;
    long at;
    std::string error;
  };
  std::vector<Failure> failures;
  std::cout << GetParam().name << ":";
  for (const auto &[call, count] : failCallCounts(counts)) {
    if (count > 0) std::cout << " " << call << " " << count;
    for (const long at : sampled(count, samples))
      for (const char *error : {"EIO", "EINTR"}) failures.push_back(Failure{call, at, error});
  }
  std::cout << "\n";
  ASSERT_FALSE(failures.empty());
  std::vector<std::vector<std::string>> environments;
  for (const Failure &failure : failures)
    environments.push_back({"FAILCALLS_CALL=" + failure.call, "FAILCALLS_AT=" + std::to_string(failure.at),
                            "FAILCALLS_ERRNO=" + failure.error, "FAILCALLS_PATH=" + watched_});
  const std::vector<ToolRun> runs = runAll(environments);
  const std::string readFailure = "velim: cannot read " + file_ + ": Input/output error\n";
  int failed = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    const Failure &failure = failures[i];
    const ToolRun &run = runs[i];
    SCOPED_TRACE(failure.call + " " + std::to_string(failure.at) + " " + failure.error);
    const bool plainAnswer = run.exit == 0 && run.printed == plain.printed && run.said == plain.said;
    if (failure.error == "EINTR") {
      EXPECT_TRUE(plainAnswer) << "exit " << run.exit << ": " << run.said;
      continue;
    }
    if (plainAnswer) continue;
    ++failed;
    EXPECT_EQ(run.exit, 1);
    EXPECT_EQ(run.said, readFailure);
    if (GetParam().info && !run.printed.empty()) {
      EXPECT_TRUE(nlohmann::json::accept(run.printed)) << run.printed;
    }
  }
  // Some read of the file always matters to the answer.
  EXPECT_GT(failed, 0);
}

INSTANTIATE_TEST_SUITE_P(Samples, ReadFailures, ::testing::ValuesIn(sweeps),
                         [](const ::testing::TestParamInfo<Sweep> &info) { return std::string(info.param.name); });

}  // namespace
