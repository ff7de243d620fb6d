// The worker pool: every unit of every group runs exactly once, under a worker number that no other
// running unit of the pool holds at that moment; the waiting thread runs what no pool thread has taken;
// a pool of one starts no thread, and the threads of any pool end with it; the process's pool is sized by
// QV_DECODE_THREADS or by the processors the process may run on.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "QVWorkGroup.h"
#include "ProcessThreads.h"
#include "QVWorkerPool.h"

using namespace Quovane;

namespace {

// Counts each unit's runs and checks that a worker number is never held twice at once.
class CountingGroup : public QVWorkGroup {
 public:
  CountingGroup(uint32_t units, uint32_t workers) : runs(units), busy_(workers) {}
  ~CountingGroup() override = default;

  std::vector<std::atomic<int>> runs;
  std::atomic<int> clashes{0};
  std::atomic<uint32_t> highestWorker{0};
  std::atomic<int> byWaiter{0};

 protected:
  void runUnit(uint32_t unit, uint32_t worker) noexcept override {
    if (worker >= busy_.size() || busy_[worker].exchange(true)) {
      ++clashes;
    } else {
      // A little work, so that units overlap.
      volatile uint32_t sink = 0;
      for (uint32_t i = 0; i < 2000 + unit % 7 * 500; ++i) sink = sink + i;
      busy_[worker] = false;
    }
    uint32_t seen = highestWorker.load();
    while (worker > seen && !highestWorker.compare_exchange_weak(seen, worker)) {
    }
    if (worker == 0) ++byWaiter;
    ++runs[unit];
  }

 private:
  std::vector<std::atomic<bool>> busy_;
};

// Sets QV_DECODE_THREADS for the life of the object and restores what was there.
class ThreadSetting {
 public:
  explicit ThreadSetting(const char *value) {
    const char *old = getenv("QV_DECODE_THREADS");
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value)
      setenv("QV_DECODE_THREADS", value, 1);
    else
      unsetenv("QV_DECODE_THREADS");
  }
  ~ThreadSetting() {
    if (had_)
      setenv("QV_DECODE_THREADS", old_.c_str(), 1);
    else
      unsetenv("QV_DECODE_THREADS");
  }

 private:
  bool had_ = false;
  std::string old_;
};

// Work enough for any group to be handed to the pool's threads.
constexpr uint64_t kHandedOut = UINT64_MAX;

}  // namespace

TEST(WorkerPool, EveryUnitRunsOnceUnderAFreeWorkerNumber) {
  for (uint32_t threads : {1u, 2u, 3u, 8u}) {
    SCOPED_TRACE(threads);
    QVWorkerPool pool(threads);
    ASSERT_EQ(pool.getThreadCount(), threads);
    // Several groups in flight at once, waited for in another order than they were submitted.
    std::vector<std::unique_ptr<CountingGroup>> groups;
    for (uint32_t units : {0u, 1u, 2u, 17u, 300u}) groups.emplace_back(new CountingGroup(units, threads));
    for (auto &group : groups) pool.submit(*group, uint32_t(group->runs.size()), kHandedOut);
    for (size_t i = groups.size(); i-- > 0;) {
      EXPECT_TRUE(groups[i]->isBusy());
      pool.wait(*groups[i]);
      EXPECT_FALSE(groups[i]->isBusy());
    }
    for (auto &group : groups) {
      for (const std::atomic<int> &runs : group->runs) EXPECT_EQ(runs.load(), 1);
      EXPECT_EQ(group->clashes.load(), 0);
      EXPECT_LT(group->highestWorker.load(), threads);
    }
    // Alone, the waiting thread runs every unit.
    if (threads == 1) {
      EXPECT_EQ(groups.back()->byWaiter.load(), 300);
    }
    // A group may be used again once waited for; waiting for one that is not busy does nothing.
    pool.submit(*groups[3], 17, kHandedOut);
    pool.wait(*groups[3]);
    pool.wait(*groups[3]);
    for (const std::atomic<int> &runs : groups[3]->runs) EXPECT_EQ(runs.load(), 2);
  }
}

// One unit that notes when it ran; with a hold it first waits until the hold is let go.
class OrderedGroup : public QVWorkGroup {
 public:
  OrderedGroup(std::atomic<int> &clock, std::atomic<bool> *hold = nullptr) : clock_(clock), hold_(hold) {}
  std::atomic<bool> started{false};
  int ranAt = -1;

 protected:
  void runUnit(uint32_t, uint32_t) noexcept override {
    started = true;
    while (hold_ && hold_->load()) std::this_thread::yield();
    ranAt = clock_++;
  }

 private:
  std::atomic<int> &clock_;
  std::atomic<bool> *hold_;
};

// Groups queued first run before those queued behind, each kind in the order it came.
TEST(WorkerPool, GroupsQueuedFirstRunFirst) {
  QVWorkerPool pool(2);
  std::atomic<int> clock{0};
  std::atomic<bool> hold{true};
  OrderedGroup blocker(clock, &hold), behind1(clock), first1(clock), behind2(clock), first2(clock);
  pool.submit(blocker, 1, kHandedOut);
  while (!blocker.started) std::this_thread::yield();
  pool.submit(behind1, 1, kHandedOut);
  pool.submit(first1, 1, kHandedOut, true);
  pool.submit(behind2, 1, kHandedOut);
  pool.submit(first2, 1, kHandedOut, true);
  hold = false;
  // Waiting would run a group's unit here; the last one waited for is the last the worker runs.
  pool.wait(blocker);
  while (clock.load() < 5) std::this_thread::yield();
  for (OrderedGroup *g : {&behind1, &first1, &behind2, &first2}) pool.wait(*g);
  EXPECT_EQ(first1.ranAt, 1);
  EXPECT_EQ(first2.ranAt, 2);
  EXPECT_EQ(behind1.ranAt, 3);
  EXPECT_EQ(behind2.ranAt, 4);
}

TEST(WorkerPool, TwoThreadsWaitOnOnePool) {
  QVWorkerPool pool(4);
  std::vector<std::unique_ptr<CountingGroup>> groups[2];
  std::thread others[2];
  for (int t = 0; t < 2; ++t) {
    others[t] = std::thread([&, t] {
      for (int round = 0; round < 40; ++round) {
        groups[t].emplace_back(new CountingGroup(25, 4));
        pool.submit(*groups[t].back(), 25, kHandedOut);
        pool.wait(*groups[t].back());
      }
    });
  }
  for (std::thread &t : others) t.join();
  for (auto &list : groups)
    for (auto &group : list)
      for (const std::atomic<int> &runs : group->runs) EXPECT_EQ(runs.load(), 1);
}

TEST(WorkerPool, ThreadsStartWithTheFirstGroupHandedOutAndEndWithThePool) {
  // The first thread a process starts may bring a helper thread of a sanitizer's runtime; it comes first.
  std::thread([] {}).join();
  const int before = threadsOfProcess();
  {
    QVWorkerPool serial(1);
    EXPECT_TRUE(serial.isSerial());
    CountingGroup group(10, 1);
    serial.submit(group, 10, kHandedOut);
    serial.wait(group);
    EXPECT_EQ(threadsOfProcess(), before);
  }
  {
    QVWorkerPool pool(5, 1000);
    EXPECT_FALSE(pool.isSerial());
    EXPECT_EQ(threadsOfProcess(), before);
    // A group kept for the waiting thread starts none; the first one handed out starts them all.
    CountingGroup small(10, 5), large(10, 5);
    pool.submit(small, 10, 999);
    pool.wait(small);
    EXPECT_EQ(threadsOfProcess(), before);
    pool.submit(large, 10, 1000);
    pool.wait(large);
    EXPECT_EQ(threadsOfProcess(), before + 4);
  }
  EXPECT_EQ(threadsSettlingAt(before), before);
  // More than the pool may run is cut to its limit; none counts as one.
  EXPECT_EQ(QVWorkerPool(QVWorkerPool::kMaxThreads + 5).getThreadCount(), QVWorkerPool::kMaxThreads);
  EXPECT_EQ(QVWorkerPool(0).getThreadCount(), 1u);
}

TEST(WorkerPool, ScopeChoosesThePoolOfThisThread) {
  QVWorkerPool three(3), two(2);
  EXPECT_EQ(&QVWorkerPool::current(), &QVWorkerPool::shared());
  {
    QVWorkerPool::Scope outer(three);
    EXPECT_EQ(&QVWorkerPool::current(), &three);
    {
      QVWorkerPool::Scope inner(two);
      EXPECT_EQ(&QVWorkerPool::current(), &two);
      // Another thread keeps the process's pool.
      QVWorkerPool *seen = nullptr;
      std::thread([&] { seen = &QVWorkerPool::current(); }).join();
      EXPECT_EQ(seen, &QVWorkerPool::shared());
    }
    EXPECT_EQ(&QVWorkerPool::current(), &three);
  }
  EXPECT_EQ(&QVWorkerPool::current(), &QVWorkerPool::shared());
}

TEST(WorkerPool, DefaultCountFollowsTheSettingAndTheAffinity) {
  cpu_set_t original;
  ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
  const uint32_t allowed = uint32_t(CPU_COUNT(&original));
  {
    ThreadSetting unset(nullptr);
    EXPECT_EQ(QVWorkerPool::defaultThreadCount(), std::min(allowed, QVWorkerPool::kMaxThreads));
    // Pinned to one processor, the process decodes on one thread.
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &original)) {
        CPU_SET(cpu, &one);
        break;
      }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(QVWorkerPool::defaultThreadCount(), 1u);
    ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
  }
  const struct {
    const char *value;
    uint32_t threads;
  } cases[] = {{"1", 1}, {"3", 3}, {"64", 64}, {"0", 0}, {"65", 0}, {"", 0}, {"2x", 0}, {"-2", 0}, {" 4", 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value);
    ThreadSetting setting(c.value);
    EXPECT_EQ(QVWorkerPool::defaultThreadCount(),
              c.threads != 0 ? c.threads : std::min(allowed, QVWorkerPool::kMaxThreads));
  }
}

// A group of less work than the pool's hand-off stays with the waiting thread, which runs every unit;
// from the hand-off on, a group goes to the pool's threads.
TEST(WorkerPool, OnlyGroupsOfEnoughWorkAreHandedOut) {
  const uint64_t handOff = 50000;
  QVWorkerPool pool(4, handOff);
  const struct {
    uint64_t work;
    bool handedOut;
  } cases[] = {{0, false}, {handOff - 1, false}, {handOff, true}, {kHandedOut, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.work);
    CountingGroup group(40, 4);
    const uint64_t before = pool.getGroupsHandedOut();
    pool.submit(group, 40, c.work);
    pool.wait(group);
    for (const std::atomic<int> &runs : group.runs) EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(group.clashes.load(), 0);
    EXPECT_EQ(pool.getGroupsHandedOut() - before, c.handedOut ? 1u : 0u);
    if (!c.handedOut) {
      EXPECT_EQ(group.byWaiter.load(), 40);
    }
  }
  // A serial pool hands nothing out, whatever the work.
  QVWorkerPool serial(1);
  CountingGroup group(3, 1);
  serial.submit(group, 3, kHandedOut);
  serial.wait(group);
  EXPECT_EQ(serial.getGroupsHandedOut(), 0u);
  EXPECT_EQ(group.byWaiter.load(), 3);
}

// One unit that keeps the signal mask of the thread that runs it.
class MaskGroup : public QVWorkGroup {
 public:
  std::atomic<bool> ran{false};
  sigset_t mask;
  uint32_t worker = 0;

 protected:
  void runUnit(uint32_t, uint32_t runner) noexcept override {
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    worker = runner;
    ran = true;
  }
};

// A signal sent to the process goes to one of the program's own threads, never to a decoding thread,
// which blocks every signal that does not come from what it does itself; the program's threads keep
// their mask.
TEST(WorkerPool, DecodingThreadsBlockTheAsynchronousSignals) {
  sigset_t before, after;
  pthread_sigmask(SIG_BLOCK, nullptr, &before);
  QVWorkerPool pool(2);
  MaskGroup group;
  pool.submit(group, 1, kHandedOut);
  // The waiting thread runs nothing until it waits: the unit runs on a pool thread.
  while (!group.ran) std::this_thread::yield();
  pool.wait(group);
  pthread_sigmask(SIG_BLOCK, nullptr, &after);
  EXPECT_NE(group.worker, 0u);
  for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGCHLD, SIGTSTP,
                           SIGXCPU, SIGXFSZ, SIGIO, SIGRTMIN, SIGRTMAX})
    EXPECT_EQ(sigismember(&group.mask, signal), 1) << strsignal(signal);
  for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
    EXPECT_EQ(sigismember(&group.mask, signal), 0) << strsignal(signal);
  for (int signal = 1; signal < SIGRTMIN; ++signal)
    EXPECT_EQ(sigismember(&after, signal), sigismember(&before, signal)) << strsignal(signal);
}

// What the process's pool says when the setting is not a number it takes.
TEST(WorkerPool, ARefusedSettingSaysWhatDecodesInstead) {
  const struct {
    const char *value;
    uint32_t threads;
    const char *said;
  } cases[] = {
      {nullptr, 8, ""},
      {"4", 4, ""},
      {"64", 64, ""},
      {"0", 8, "QV_DECODE_THREADS \"0\" is refused (it takes a whole number from 1 to 64): 8 threads decode instead"},
      {"-1", 8, "QV_DECODE_THREADS \"-1\" is refused (it takes a whole number from 1 to 64): 8 threads decode instead"},
      {"abc", 2,
       "QV_DECODE_THREADS \"abc\" is refused (it takes a whole number from 1 to 64): 2 threads decode instead"},
      {"4x", 1, "QV_DECODE_THREADS \"4x\" is refused (it takes a whole number from 1 to 64): 1 thread decodes instead"},
      {"", 8, ""},
      {"1000", 8,
       "QV_DECODE_THREADS \"1000\" is refused (it takes a whole number from 1 to 64): 8 threads decode instead"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(absent)");
    EXPECT_EQ(QVWorkerPool::settingRefusal(c.value, c.threads), c.said);
  }
}
