// Memory that runs out at any one allocation of a `velim` run, as a user meets it: with one allocation
// failing (the allocator preloaded, over malloc and its kin, so that the C library, the loader and the
// libraries velim loads fail too), each command either gives the plain run's answer or fails and says
// "out of memory", never ends in a signal, and leaves OUT untouched. The allocations of a plain run are
// sampled evenly, from the first to the last.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "E2eSupport.h"
#include "failalloc/FailAllocCount.h"

namespace fs = std::filesystem;

namespace {

// The runs of each command: a few seconds for all of them.
constexpr long kSampledRuns = 50;

struct Command {
  std::string name;
  std::vector<std::string> arguments;
};

void PrintTo(const Command &command, std::ostream *out) { *out << command.name; }

// A sample of each codec, each command on it; OUT is work/o.
const Command commands[] = {
    {"Codecs", {"codecs"}},
    {"FastInfo", {"info", "samples/fast/L71TEST_HRF.FST"}},
    {"FastRead", {"read", "samples/fast/L71TEST_HRF.FST", "--frame", "1", "--out", "work/o"}},
    {"DoqInfo", {"info", "samples/doq/rgb.doq"}},
    {"DoqRead", {"read", "samples/doq/rgb.doq", "--frame", "0", "--out", "work/o"}},
    {"Mg2Info", {"info", "samples/sid/mg2rgb.sid"}},
    {"Mg2ReducedRead", {"read", "samples/sid/mg2rgb.sid", "--frame", "0", "--out", "work/o", "--subsample", "12,16"}},
    {"Mg3Info", {"info", "samples/sid/mg3grey.sid"}},
    {"Mg3Read", {"read", "samples/sid/mg3grey.sid", "--frame", "0", "--out", "work/o"}},
    // Placed by an EPSG code: the coordinate-system library, GDAL and its libraries load.
    {"Mg3PlacedInfo", {"info", "samples/sid/mg3utm.sid"}},
    {"Mg3PlacedRead", {"read", "samples/sid/mg3utm.sid", "--frame", "0", "--out", "work/o"}},
};

struct Outcome {
  bool exited = false;
  int status = -1;  // the exit status, or the signal that ended the run
  std::string out, err;
  std::set<std::string> work;  // what the work folder holds afterwards
  std::string written;         // OUT's bytes
};

class ToolMemory : public ::testing::TestWithParam<Command> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    std::vector<std::string> made;
    ASSERT_TRUE(makeSamples(folder_.path() + "/samples", made));
    fs::create_directory(folder_.path() + "/work");
  }

  // The command with the allocation of that number failing (0: none), in the folder, its decoding on
  // one thread so that every run allocates in the same order.
  Outcome run(long failing) {
    const std::string base = folder_.path() + "/";
    std::vector<std::string> words{SWEPT_VELIM};
    words.insert(words.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    std::vector<std::string> added{"QV_DECODE_THREADS=1", "LD_PRELOAD=" FAILALLOC_LIBRARY,
                                   "FAILALLOC_AT=" + std::to_string(failing), "FAILALLOC_COUNTS=" + base + "counts"};
    std::vector<char *> argv, envp;
    for (std::string &word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    for (std::string &entry : added) envp.push_back(&entry[0]);
    for (char **entry = environ; *entry != nullptr; ++entry) envp.push_back(*entry);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (base + "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (base + "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, folder_.path().c_str());
    pid_t child = -1;
    Outcome outcome;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    int wait = 0;
    if (spawned != 0 || waitpid(child, &wait, 0) != child) return outcome;
    outcome.exited = WIFEXITED(wait);
    outcome.status = outcome.exited ? WEXITSTATUS(wait) : WTERMSIG(wait);
    outcome.out = fileBytes(base + "stdout");
    outcome.err = fileBytes(base + "stderr");
    for (const auto &entry : fs::directory_iterator(base + "work")) outcome.work.insert(entry.path().filename());
    outcome.written = fileBytes(base + "work/o");
    fs::remove(base + "work/o");
    return outcome;
  }

  TempFolder folder_;
};

// Some line says "out of memory" as velim's words say it: not only inside a parenthesis that quotes
// what a codec or the loader said.
bool saysMemory(const std::string &err) {
  for (size_t at = err.find("out of memory"); at != std::string::npos; at = err.find("out of memory", at + 1)) {
    const size_t line = err.rfind('\n', at) + 1;
    const std::string before = err.substr(line, at - line);
    if (std::count(before.begin(), before.end(), '(') == std::count(before.begin(), before.end(), ')')) return true;
  }
  return false;
}

// Each line that the plain run does not print says that memory ran out, or is the one the manual names
// of a library of GDAL's that goes on after its own start-up met a failed allocation.
bool warnsOnlyOfMemory(const std::string &err, const std::string &plain) {
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) {
    if (plain.find(line + "\n") != std::string::npos || saysMemory(line)) continue;
    if (line.rfind("Error in GnuTLS initialization", 0) == 0) continue;
    return false;
  }
  return true;
}

// The ends the manual names as the loader's, not velim's: a library of GDAL's that ends the process in
// its own start-up, and the loader's own inconsistency.
bool endedByTheLoader(const Outcome &run) {
  if (!run.exited) return run.status == SIGABRT && run.err == "Out of memory\n";
  if (run.status == 127) return run.err.find("Inconsistency detected by ld.so") != std::string::npos;
  return run.status == 1 && (run.err.find("Allocating cleared memory failed") != std::string::npos ||
                             run.err.find("Out of memory allocating bitmask") != std::string::npos);
}

}  // namespace

TEST_P(ToolMemory, EachAllocationThatFailsGivesThePlainAnswerOrSaysMemory) {
  const Outcome plain = run(0);
  ASSERT_TRUE(plain.exited && plain.status == 0) << plain.status << " " << plain.err;
  const long total = failAllocCount(folder_.path() + "/counts");
  ASSERT_GT(total, kSampledRuns);
  long answered = 0, saidMemory = 0;
  for (long i = 0; i < kSampledRuns; ++i) {
    const long n = 1 + i * (total - 1) / (kSampledRuns - 1);
    const Outcome failed = run(n);
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(total) + ": " + failed.err);
    if (endedByTheLoader(failed)) continue;
    if (!failed.exited) {
      ADD_FAILURE() << "ended by signal " << failed.status;
      continue;
    }
    if (failed.status == 0) {
      EXPECT_EQ(failed.out, plain.out);
      EXPECT_EQ(failed.written, plain.written);
      EXPECT_TRUE(warnsOnlyOfMemory(failed.err, plain.err));
      ++answered;
      continue;
    }
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(saysMemory(failed.err));
    EXPECT_EQ(failed.work, std::set<std::string>{}) << "OUT or a temporary file is left";
    ++saidMemory;
  }
  // A sweep in which no allocation failed would prove nothing.
  EXPECT_GT(saidMemory, 0) << answered << " runs gave the plain answer";
}

INSTANTIATE_TEST_SUITE_P(Commands, ToolMemory, ::testing::ValuesIn(commands),
                         [](const ::testing::TestParamInfo<Command> &info) { return info.param.name; });
