// A stand-in target for the test of scripts/fuzz-run (test-fuzz-run here): it runs over the time limit,
// or crashes, on the few inputs that test writes, so that the test can tell which findings fail a run.
// Inputs (any other does nothing):
//   "hang [once]"     sleeps until libFuzzer's timeout ends the process;
//   "slow MS [once]"  takes MS milliseconds (10 s at most) with the timer's signal ignored, so that the
//                     unit ends over the limit and is reported as a slow unit instead of a timeout;
//   "crash"           aborts;
//   "differ"          reports two readings that differ, as the targets that read on both paths do.
// With "once" the input does so only while the file $VELIM_FUZZ_PROBE_MARK is missing, and makes it
// first: a finding that does not recur when its input runs again. The probe leaves its inputs as they
// are (its mutator changes nothing), so that a run meets the test's seed alone and never a slower input
// of the fuzzer's making.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "ReadRecord.h"

namespace {

// True the first time a "once" input runs (the marker is made now), and for every other input.
bool firstTime(std::istringstream &words) {
  std::string once;
  const char *marker = std::getenv("VELIM_FUZZ_PROBE_MARK");
  if (!(words >> once) || once != "once" || marker == nullptr) return true;
  if (std::filesystem::exists(marker)) return false;
  std::ofstream{marker};
  return true;
}

void takeIgnoringTheTimer(long milliseconds) {
  struct sigaction ignore = {}, saved = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGALRM, &ignore, &saved);
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  sigaction(SIGALRM, &saved, nullptr);
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *, size_t size, size_t, unsigned) { return size; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::istringstream words(std::string(reinterpret_cast<const char *>(data), size));
  std::string kind;
  words >> kind;
  if (kind == "crash") std::abort();
  if (kind == "differ") expectAlike(ReadRecord{{0, 0}, {}}, ReadRecord{{0, 2012}, {}});
  if (kind == "hang" && firstTime(words)) {
    for (;;) pause();
  }
  long milliseconds = 0;
  if (kind == "slow" && words >> milliseconds && milliseconds > 0 && milliseconds <= 10000 && firstTime(words))
    takeIgnoringTheTimer(milliseconds);
  return 0;
}
