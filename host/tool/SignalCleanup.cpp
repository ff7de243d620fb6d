#include "SignalCleanup.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

const int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The handler may call only async-signal-safe functions, so the path waits in a fixed buffer.
char pathToRemove[PATH_MAX];
volatile sig_atomic_t armed = 0;

void removeAndEnd(int signal) {
  if (armed) unlink(pathToRemove);
  // Ends the process as the signal would have, once this handler returns and unblocks it.
  struct sigaction standard = {};
  standard.sa_handler = SIG_DFL;
  sigaction(signal, &standard, nullptr);
  raise(signal);
}

void installHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (const int signal : endingSignals) {
    struct sigaction current = {};
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction handler = {};
    handler.sa_handler = removeAndEnd;
    sigemptyset(&handler.sa_mask);
    for (const int other : endingSignals) sigaddset(&handler.sa_mask, other);
    sigaction(signal, &handler, nullptr);
  }
}

}  // namespace

void SignalCleanup::removeOnSignal(const std::string &path) {
  armed = 0;
  if (path.size() >= sizeof pathToRemove) return;
  std::memcpy(pathToRemove, path.c_str(), path.size() + 1);
  installHandlers();
  // The handler must see the whole path once it sees the flag.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  armed = 1;
}

void SignalCleanup::forget() { armed = 0; }
