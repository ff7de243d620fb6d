/*
 * Counts the platform layer's reads, moving seeks and listing reads as they pass through the
 * win32Seam functions, and lets a test make reads fail. Tests arm switches and read counters
 * through the lowio, file and win32Registry functions. Plain numbers and flags are atomics; the
 * list of opened keys has its own mutex.
 */
#include "win32_testhooks.h"

#include <atomic>
#include <mutex>

#include "win32_testseams.h"

namespace {

std::atomic<long> readCalls{0};
std::atomic<long> seekMoves{0};
std::atomic<bool> failReads{false};
std::atomic<long> failingRead{0};
std::atomic<bool> registryResetAsked{false};
std::atomic<long> listingReads{0};
std::atomic<long> failingListingRead{0};

struct OpenedLog {
  std::mutex mutex;
  std::vector<std::u16string> keys;
};

OpenedLog &openedLog() {
  static OpenedLog log;
  return log;
}

}  // namespace

extern "C" {

bool win32SeamReadFails() {
  // Calls are numbered from 1, so a failingRead of 0 matches none, and 3 fails the third call
  // after a reset.
  const long call = ++readCalls;
  return failReads || call == failingRead;
}

bool win32SeamListingFails() { return ++listingReads == failingListingRead; }

void win32SeamSeekMoved() { ++seekMoves; }

void win32SeamKeyOpened(const char16_t *path) {
  OpenedLog &log = openedLog();
  std::lock_guard<std::mutex> hold(log.mutex);
  log.keys.emplace_back(path);
}

// The exchange clears the request as it is read, so one reset is taken once.
bool win32SeamTakeRegistryReset() { return registryResetAsked.exchange(false); }
}

void lowioResetCounters() {
  readCalls = 0;
  seekMoves = 0;
}

long lowioReadCalls() { return readCalls; }

long lowioSeekMoves() { return seekMoves; }

void lowioSetReadFailure(bool fail) { failReads = fail; }

void lowioFailRead(long nth) { failingRead = nth; }

void fileFailListingRead(long nth) {
  listingReads = 0;
  failingListingRead = nth;
}

void win32RegistryReset() {
  registryResetAsked = true;
  OpenedLog &log = openedLog();
  std::lock_guard<std::mutex> hold(log.mutex);
  log.keys.clear();
}

std::vector<std::u16string> win32RegistryOpenedKeys() {
  OpenedLog &log = openedLog();
  std::lock_guard<std::mutex> hold(log.mutex);
  return log.keys;
}
