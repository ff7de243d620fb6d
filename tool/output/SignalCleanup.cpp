#include "SignalCleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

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

bool SignalCleanup::createTemporary(const std::string &pattern, int &descriptor, std::string &path) {
  if (pattern.size() >= sizeof pathToRemove) {
    errno = ENAMETOOLONG;
    return false;
  }
  install();
  const Deferred blocked;
  armed = 0;
  std::memcpy(pathToRemove, pattern.c_str(), pattern.size() + 1);
  descriptor = mkostemp(pathToRemove, O_CLOEXEC);
  if (descriptor < 0) return false;
  path = pathToRemove;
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
