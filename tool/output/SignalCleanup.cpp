#include "SignalCleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Interrupted.h"

namespace {

// The signals whose default action ends the process (with or without a core), SIGKILL apart; the
// real-time signals are added from SIGRTMIN to SIGRTMAX.
const int endingSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
                             SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                             SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

// The handler may call only async-signal-safe functions, so the path waits in a fixed buffer, and the
// action each signal had before is kept in a table made before any handler is installed.
char pathToRemove[PATH_MAX];
volatile sig_atomic_t armed = 0;
struct sigaction earlier[_NSIG];

std::vector<int> signalsToTake() {
  std::vector<int> signals(std::begin(endingSignals), std::end(endingSignals));
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) signals.push_back(signal);
  return signals;
}

sigset_t takenSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : signalsToTake()) sigaddset(&set, signal);
  return set;
}

// The letters mkstemp chooses from, six of which make 56 billion names.
const char nameLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const size_t randomLetters = 6;
// As many names are tried before the folder is taken to have no free one.
const int namesTried = 1000;

// A number that no other process nor earlier call is likely to be given (splitmix64 over the process
// id, the time and a count): a name of the folder is taken only when no file has it yet, so this needs
// to make clashes rare, not impossible.
std::uint64_t unlikelyNumber() {
  static std::uint64_t count = 0;
  std::uint64_t z = static_cast<std::uint64_t>(getpid()) << 40 ^ ++count * 0x9E3779B97F4A7C15ULL ^
                    static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Creates a new file of the mode under the pattern, its last letters replaced with a name no file of the
// folder has; -1 with errno set.
int createUnder(char *pattern, size_t length, mode_t mode) {
  const size_t suffix = length - randomLetters;
  if (length < randomLetters || std::strcmp(pattern + suffix, "XXXXXX") != 0) {
    errno = EINVAL;
    return -1;
  }
  for (int attempt = 0; attempt < namesTried; ++attempt) {
    std::uint64_t number = unlikelyNumber();
    for (size_t i = 0; i < randomLetters; ++i, number /= sizeof nameLetters - 1)
      pattern[suffix + i] = nameLetters[number % (sizeof nameLetters - 1)];
    const int descriptor =
        Posix::retryInterrupted([&] { return open(pattern, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode); });
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}

void removeMarked() {
  if (armed) unlink(pathToRemove);
  armed = 0;
}

void removeAndEnd(int signal, siginfo_t *info, void *) {
  // A write past the file size limit: the system sends SIGXFSZ as from this process and the write
  // fails with EFBIG once the handler returns, which the read reports.
  if (signal == SIGXFSZ && info != nullptr && info->si_code == SI_USER && info->si_pid == getpid()) return;
  removeMarked();
  // Ends the process as the signal would have, once this handler returns and unblocks it.
  sigaction(signal, &earlier[signal], nullptr);
  raise(signal);
}

}  // namespace

void SignalCleanup::install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction handler = {};
  handler.sa_sigaction = removeAndEnd;
  handler.sa_flags = SA_SIGINFO;
  handler.sa_mask = takenSignals();
  for (const int signal : signalsToTake()) {
    if (sigaction(signal, nullptr, &earlier[signal]) != 0 || earlier[signal].sa_handler == SIG_IGN) continue;
    sigaction(signal, &handler, nullptr);
  }
}

bool SignalCleanup::createTemporary(const std::string &pattern, mode_t mode, int &descriptor, std::string &path) {
  if (pattern.size() >= sizeof pathToRemove) {
    errno = ENAMETOOLONG;
    return false;
  }
  install();
  // The caller's copy of the name gets its room before the file exists: memory that ran out once it does
  // would leave the file behind, unmarked.
  path = pattern;
  const Deferred blocked;
  armed = 0;
  std::memcpy(pathToRemove, pattern.c_str(), pattern.size() + 1);
  descriptor = createUnder(pathToRemove, pattern.size(), mode);
  if (descriptor < 0) return false;
  std::memcpy(&path[0], pathToRemove, pattern.size());
  // The handler must see the whole path once it sees the flag.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  armed = 1;
  return true;
}

void SignalCleanup::forget() { armed = 0; }

void SignalCleanup::removeNow() { removeMarked(); }

SignalCleanup::Deferred::Deferred() {
  const sigset_t set = takenSignals();
  pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

SignalCleanup::Deferred::~Deferred() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
