// A signal that ends `velim read` while it writes OUT's temporary file: the file goes, an earlier OUT
// stays as it was, and the process ends as the signal ends it, for every signal whose default action
// ends a process and that a program may catch. A signal the tool was started ignoring stays ignored,
// and the decoding threads leave the signals to the main thread.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DoqFileWriter.h"
#include "E2eSupport.h"
#include "MG3LosslessImage.h"
#include "MrSIDSamples.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> namesIn(const std::string &folder) {
  std::set<std::string> names;
  for (const auto &entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

bool holdsTemporaryFile(const std::string &folder) {
  for (const std::string &name : namesIn(folder))
    if (name.rfind(".out.pgm.", 0) == 0) return true;
  return false;
}

// Whether the process has a file open that has no name any more, as a temporary file without a name.
bool holdsUnnamedFile(pid_t process) {
  const std::string descriptors = "/proc/" + std::to_string(process) + "/fd";
  const std::string deleted = " (deleted)";
  std::error_code failure;
  for (fs::directory_iterator entry(descriptors, failure), end; !failure && entry != end; entry.increment(failure)) {
    const std::string target = fs::read_symlink(entry->path(), failure).string();
    if (!failure && target.size() > deleted.size() &&
        target.compare(target.size() - deleted.size(), deleted.size(), deleted) == 0)
      return true;
  }
  return false;
}

class ToolSignals : public ::testing::Test {
 protected:
  void SetUp() override {
    // A grey DOQ image of 40000 rows of 30000 columns, its pixels a hole in the file: long enough a read
    // for a signal to find the temporary file there, and cheap to make.
    const doqtest::DoqFileWriter header = doqtest::DoqFileWriter::minimal(40000, 30000, doqtest::PixelKind::Grey);
    std::ofstream(image(), std::ios::binary) << header.header();
    fs::resize_file(image(), header.headerLength() + 40000ULL * 30000ULL);
    std::ofstream(folder_.path() + "/out.pgm") << "earlier";
  }

  std::string image() const { return folder_.path() + "/large.doq"; }

  // Starts the read and waits until its temporary file is there (named in the folder, or, for an OUT
  // written in place, open without a name); -1 when the read ends first.
  pid_t startRead(int ignoredSignal = 0, bool inPlace = false) {
    ToolStart start;
    start.folder = folder_.path();
    start.ignoredSignal = ignoredSignal;
    // The sanitizers' own handlers would report a fault signal instead of letting it end the process.
    start.environment = {"ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0"};
    const pid_t child = startTool({"read", "large.doq", "--frame", "0", "--out", "out.pgm"}, start);
    if (child <= 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (inPlace ? !holdsUnnamedFile(child) : !holdsTemporaryFile(folder_.path())) {
      int status = 0;
      if (waitpid(child, &status, WNOHANG) == child || std::chrono::steady_clock::now() > deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return child;
  }

  // The folder holds the image and the earlier OUT as it was, and nothing else.
  void expectNothingLeft() {
    EXPECT_EQ(namesIn(folder_.path()), (std::set<std::string>{"large.doq", "out.pgm"}));
    EXPECT_EQ(fileBytes(folder_.path() + "/out.pgm"), "earlier");
  }

  TempFolder folder_;
};

int endedBy(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFSIGNALED(status) ? WTERMSIG(status) : 1000 + WEXITSTATUS(status);
}

// The signals whose default action ends a process, as the system has them: each raised in a child that
// takes every signal's default action, and kept when it ends the child. SIGKILL, which no program can
// catch, is left out; so are the signals the C library keeps for itself, which no program may take.
std::vector<int> endingSignals() {
  std::vector<int> signals;
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    if (signal == SIGKILL) continue;
    const pid_t child = fork();
    if (child == 0) {
      struct sigaction action = {};
      action.sa_handler = SIG_DFL;
      if (sigaction(signal, &action, nullptr) != 0) _exit(0);
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, signal);
      sigprocmask(SIG_UNBLOCK, &set, nullptr);
      const struct rlimit noCore = {0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      raise(signal);
      _exit(0);
    }
    // A signal that stops the child is no ending one: the child goes on and exits.
    int status = 0;
    while (waitpid(child, &status, WUNTRACED) == child && WIFSTOPPED(status)) kill(child, SIGCONT);
    if (WIFSIGNALED(status) && WTERMSIG(status) == signal) signals.push_back(signal);
  }
  return signals;
}

// The signals that the system sends a thread for what it did itself.
bool isFault(int signal) {
  return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL || signal == SIGTRAP ||
         signal == SIGSYS;
}

TEST_F(ToolSignals, EachEndingSignalRemovesTheTemporaryFileAndEndsTheRead) {
  const std::vector<int> signals = endingSignals();
  ASSERT_NE(std::find(signals.begin(), signals.end(), SIGTERM), signals.end()) << "the ending signals were not found";
  for (const int signal : signals) {
    SCOPED_TRACE(strsignal(signal));
    const pid_t child = startRead();
    ASSERT_GT(child, 0) << "the read ended before its temporary file was seen";
    kill(child, signal);
    EXPECT_EQ(endedBy(child), signal);
    expectNothingLeft();
  }
}

// An OUT of two names is written in place once the image is whole: a signal before then leaves both
// names as they were, and nothing of the image behind.
TEST_F(ToolSignals, ASignalBeforeAnInPlaceWriteLeavesEveryNameAsItWas) {
  fs::create_hard_link(folder_.path() + "/out.pgm", folder_.path() + "/link.pgm");
  for (const int signal : {SIGTERM, SIGINT, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal));
    const pid_t child = startRead(0, true);
    ASSERT_GT(child, 0) << "the read ended before its temporary file was seen";
    kill(child, signal);
    EXPECT_EQ(endedBy(child), signal);
    EXPECT_EQ(namesIn(folder_.path()), (std::set<std::string>{"large.doq", "link.pgm", "out.pgm"}));
    EXPECT_EQ(fileBytes(folder_.path() + "/out.pgm"), "earlier");
    EXPECT_EQ(fileBytes(folder_.path() + "/link.pgm"), "earlier");
  }
}

TEST_F(ToolSignals, ASignalIgnoredFromTheStartStaysIgnored) {
  const pid_t child = startRead(SIGHUP);
  ASSERT_GT(child, 0) << "the read ended before its temporary file was seen";
  kill(child, SIGHUP);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the read ended on a signal it was to ignore";
  EXPECT_TRUE(holdsTemporaryFile(folder_.path()));
  kill(child, SIGTERM);
  EXPECT_EQ(endedBy(child), SIGTERM);
  expectNothingLeft();
}

// The blocked signals of each thread of the process other than its first, from the system's list.
std::vector<sigset_t> otherThreadMasks(pid_t process) {
  std::vector<sigset_t> masks;
  const std::string tasks = "/proc/" + std::to_string(process) + "/task";
  std::error_code failure;
  for (fs::directory_iterator entry(tasks, failure), end; !failure && entry != end; entry.increment(failure)) {
    if (entry->path().filename() == std::to_string(process)) continue;
    std::ifstream status(entry->path() / "status");
    sigset_t mask;
    sigemptyset(&mask);
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("SigBlk:", 0) != 0) continue;
      const unsigned long long bits = std::stoull(line.substr(7), nullptr, 16);
      for (int signal = 1; signal <= 64; ++signal)
        if (bits >> (signal - 1) & 1) sigaddset(&mask, signal);
      masks.push_back(mask);
    }
  }
  return masks;
}

// A signal sent to the process during a read that decodes on several threads is taken by the main
// thread, which is the one that marks the temporary file for removal: the decoding threads block every
// ending signal but the faults, which the system sends to the thread that caused them.
TEST(ToolSignalMasks, DecodingThreadsLeaveTheSignalsToTheMainThread) {
  TempFolder folder;
  const std::string image = folder.path() + "/rgb.sid";
  ASSERT_TRUE(sidsamples::writeFile(image, mg3test::writeLosslessFile(sidsamples::mg3Sample(640, 640, 3, 8, 3))));
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  ToolStart start;
  start.output = pipe[1];
  start.environment = {"QV_DECODE_THREADS=4"};
  // The read stops at its first write, of more than the pipe holds, its decoding threads started.
  const pid_t child = startTool({"read", image, "--frame", "0", "--out", "-"}, start);
  close(pipe[1]);
  ASSERT_GT(child, 0);
  // Once the pipe is full, the tool waits in its write, its threads long past their start.
  const int capacity = fcntl(pipe[0], F_GETPIPE_SZ);
  int held = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (ioctl(pipe[0], FIONREAD, &held) == 0 && held < capacity && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(held, capacity) << "the read did not fill the pipe";
  const std::vector<sigset_t> masks = otherThreadMasks(child);
  const std::vector<int> signals = endingSignals();
  EXPECT_FALSE(masks.empty()) << "no decoding thread started";
  for (const sigset_t &mask : masks)
    for (const int signal : signals)
      EXPECT_EQ(sigismember(&mask, signal), isFault(signal) ? 0 : 1) << strsignal(signal);
  kill(child, SIGKILL);
  close(pipe[0]);
  EXPECT_EQ(endedBy(child), SIGKILL);
}

}  // namespace
