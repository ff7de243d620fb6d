// The process-wide lock: nesting by its owner, mutual exclusion under contention, bounded waits, and one
// instance however many threads ask for it first.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "Light_Mutex.h"
#include "Light_MutexHolder.h"

using Lumenos::Light_Mutex;

namespace {

// True when another thread can take the lock within `timeoutMs`; it releases it again at once.
bool otherThreadTakes(Light_Mutex &lock, DWORD timeoutMs) {
  bool taken = false;
  std::thread other([&] {
    bool acquired = false;
    // Both results count: tryLock also returns true, with acquired false, when the caller already
    // owns the lock, and only an acquired lock may be unlocked here.
    taken = lock.tryLock(acquired, timeoutMs) && acquired;
    if (taken) lock.unlock();
  });
  other.join();
  return taken;
}

}  // namespace

TEST(LightMutex, OnlyTheUnlockMatchingTheOutermostLockReleasesIt) {
  Light_Mutex lock;
  lock.lock();
  lock.lock();
  lock.lock();
  lock.unlock();
  lock.unlock();
  // Three locks less two unlocks leave a depth of 1, so the attempt from another thread must fail.
  EXPECT_FALSE(otherThreadTakes(lock, 0));
  lock.unlock();
  EXPECT_TRUE(otherThreadTakes(lock, 0));
  // Unlocking a free lock changes nothing.
  lock.unlock();
  EXPECT_TRUE(otherThreadTakes(lock, 0));
}

TEST(LightMutex, WaitingThreadGetsInAfterTheOwnersLastUnlock) {
  Light_Mutex lock;
  // released is set just before the last unlock, so a waiter let in any earlier reads false and
  // fails the check inside its own thread.
  std::atomic<bool> released{false}, entered{false};
  lock.lock();
  lock.lock();
  std::thread waiter([&] {
    lock.lock();
    entered = true;
    EXPECT_TRUE(released.load());
    lock.unlock();
  });
  // Gives the waiter time to block on the lock. A slow start cannot fail the test, it only makes
  // the check weaker.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  lock.unlock();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(entered.load());
  released = true;
  lock.unlock();
  waiter.join();
  EXPECT_TRUE(entered.load());
}

TEST(LightMutex, EightThreadsLoseNoIncrement) {
  Light_Mutex lock;
  constexpr int kThreads = 8, kIncrements = 100000;
  // A plain long, guarded by the lock alone: overlapping increments could lose updates and leave
  // less than 8 x 100000 = 800000.
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kIncrements; ++i) {
        lock.lock();
        ++counter;
        lock.unlock();
      }
    });
  }
  for (std::thread &thread : threads) thread.join();
  EXPECT_EQ(counter, long(kThreads) * kIncrements);
}

TEST(LightMutex, TryLockAnswers) {
  Light_Mutex lock;
  bool acquired = false;
  ASSERT_TRUE(lock.tryLock(acquired, 0));
  EXPECT_TRUE(acquired);
  // The owner is told it holds the lock already, and must not unlock for this call.
  acquired = true;
  EXPECT_TRUE(lock.tryLock(acquired, 1000));
  EXPECT_FALSE(acquired);
  EXPECT_FALSE(otherThreadTakes(lock, 0));
  lock.unlock();
  EXPECT_TRUE(otherThreadTakes(lock, 0));
}

TEST(LightMutex, TryLockGivesUpAfterItsTimeout) {
  Light_Mutex lock;
  lock.lock();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(otherThreadTakes(lock, 200));
  const auto waited = std::chrono::steady_clock::now() - start;
  // The 10 ms of slack allow for a wait that ends slightly early; the upper bound is wide because
  // the time includes starting and joining the thread.
  EXPECT_GE(waited, std::chrono::milliseconds(190));
  EXPECT_LT(waited, std::chrono::seconds(5));
  lock.unlock();
  // A timed-out waiter leaves nothing behind that would keep the next one out.
  EXPECT_TRUE(otherThreadTakes(lock, 200));
}

TEST(LightMutex, TryLockWaitsForAReleaseWithinItsTimeout) {
  Light_Mutex lock;
  std::atomic<bool> held{false};
  std::thread holder([&] {
    lock.lock();
    held = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    lock.unlock();
  });
  // Without this spin the main thread could take the lock first, and the call below would have
  // nothing to wait for.
  while (!held.load()) {
  }
  bool acquired = false;
  EXPECT_TRUE(lock.tryLock(acquired, 5000));
  EXPECT_TRUE(acquired);
  lock.unlock();
  holder.join();
}

TEST(ProcessLock, SimultaneousFirstUsesShareOneInstance) {
  constexpr int kThreads = 16;
  std::atomic<int> ready{0};
  // Sized up front, so that each thread writes only its own slot and needs no lock for it.
  std::vector<Light_Mutex *> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ++ready;
      // A start gate: no thread goes on until all 16 have counted themselves, which brings the
      // first uses close together.
      while (ready.load() < kThreads) {
      }
      const Light_MutexHolder hold;
      seen[t] = &Light_MutexHolder::processLock();
    });
  }
  for (std::thread &thread : threads) thread.join();
  EXPECT_EQ(std::set<Light_Mutex *>(seen.begin(), seen.end()).size(), 1u);
}

TEST(ProcessLock, HolderReleasesOnScopeExitAndNests) {
  {
    const Light_MutexHolder outer;
    { const Light_MutexHolder inner; }
    // inner is already destroyed here, so this shows that its release left outer's hold in place.
    EXPECT_FALSE(otherThreadTakes(Light_MutexHolder::processLock(), 0));
  }
  EXPECT_TRUE(otherThreadTakes(Light_MutexHolder::processLock(), 0));
}
