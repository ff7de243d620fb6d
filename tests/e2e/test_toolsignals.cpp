// A signal that ends `velim read` while it writes OUT's temporary file: the file goes, an earlier OUT
// stays as it was, and the process ends as the signal ends it, for every signal whose default action
// ends a process and that a program may catch. A signal the tool was started ignoring stays ignored.
#include <gtest/gtest.h>
#include <sys/wait.h>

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

  // Starts the read and waits until its temporary file is there; -1 when the read ends first.
  pid_t startRead(int ignoredSignal = 0) {
    ToolStart start;
    start.folder = folder_.path();
    start.ignoredSignal = ignoredSignal;
    // The sanitizers' own handlers would report a fault signal instead of letting it end the process.
    start.environment = {"ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0"};
    const pid_t child = startTool({"read", "large.doq", "--frame", "0", "--out", "out.pgm"}, start);
    if (child <= 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!holdsTemporaryFile(folder_.path())) {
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

TEST_F(ToolSignals, EachEndingSignalRemovesTheTemporaryFileAndEndsTheRead) {
  std::vector<int> signals = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
                              SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                              SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS,  SIGRTMIN,  SIGRTMAX};
  for (const int signal : signals) {
    SCOPED_TRACE(strsignal(signal));
    const pid_t child = startRead();
    ASSERT_GT(child, 0) << "the read ended before its temporary file was seen";
    kill(child, signal);
    EXPECT_EQ(endedBy(child), signal);
    expectNothingLeft();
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

}  // namespace
