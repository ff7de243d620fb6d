// A worker pool whose threads cannot all be started, for want of memory for a thread's start or for the
// threads' table: the pool is smaller, down to the serial path, and runs every unit; nothing escapes
// its constructor.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "ProcessThreads.h"
#include "QVWorkGroup.h"
#include "QVWorkerPool.h"

namespace {

// The allocations still to succeed before one fails; negative when none is to fail.
std::atomic<long> allocationsBeforeFailure{-1};

bool failsNow() {
  long left = allocationsBeforeFailure.load();
  while (left >= 0 && !allocationsBeforeFailure.compare_exchange_weak(left, left - 1)) {
  }
  return left == 0;
}

void *allocate(std::size_t size) { return std::malloc(size ? size : 1); }

}  // namespace

// Every form of new and delete over malloc and free, so that the sanitizers pair them as they should.
void *operator new(std::size_t size) {
  void *memory = failsNow() ? nullptr : allocate(size);
  if (!memory) throw std::bad_alloc();
  return memory;
}
void *operator new[](std::size_t size) { return operator new(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return failsNow() ? nullptr : allocate(size); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept {
  return failsNow() ? nullptr : allocate(size);
}
void operator delete(void *memory) noexcept { std::free(memory); }
void operator delete[](void *memory) noexcept { std::free(memory); }
void operator delete(void *memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void *memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void *memory, const std::nothrow_t &) noexcept { std::free(memory); }
void operator delete[](void *memory, const std::nothrow_t &) noexcept { std::free(memory); }

using namespace Quovane;

namespace {

class CountingGroup : public QVWorkGroup {
 public:
  explicit CountingGroup(uint32_t units) : runs(units) {}
  std::vector<std::atomic<int>> runs;

 protected:
  void runUnit(uint32_t unit, uint32_t) noexcept override { ++runs[unit]; }
};

}  // namespace

TEST(WorkerPoolStart, AThreadThatCannotStartLeavesASmallerPool) {
  // The first thread a process starts may bring a helper thread of a sanitizer's runtime; it comes first.
  std::thread([] {}).join();
  const int before = threadsOfProcess();
  // The threads start with the first group handed out: the pool's threads' table first, then one
  // allocation for each thread's start.
  const struct {
    long failing;
    int started;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {4, 3}, {-1, 4}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.failing);
    threadsSettlingAt(before);
    QVWorkerPool pool(5, 0);
    // Every unit runs once, on the threads that started, and again on a later group.
    for (int round = 0; round < 2; ++round) {
      CountingGroup group(50);
      allocationsBeforeFailure = c.failing;
      pool.submit(group, 50, UINT64_MAX);
      allocationsBeforeFailure = -1;
      pool.wait(group);
      for (const std::atomic<int> &runs : group.runs) EXPECT_EQ(runs.load(), 1);
      EXPECT_EQ(threadsOfProcess(), before + c.started);
    }
  }
}
