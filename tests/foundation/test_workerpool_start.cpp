// A worker pool whose threads cannot all be started, for want of memory for a thread's start or for the
// threads' table: the pool is smaller, down to the serial path, and runs every unit; nothing escapes
// its constructor.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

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
  // The pool's first allocation is its threads' table; each thread's start takes one more.
  const struct {
    long failing;
    uint32_t threads;
  } cases[] = {{0, 1}, {1, 1}, {2, 2}, {4, 4}, {-1, 5}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.failing);
    allocationsBeforeFailure = c.failing;
    QVWorkerPool pool(5, 0);
    allocationsBeforeFailure = -1;
    EXPECT_EQ(pool.getThreadCount(), c.threads);
    CountingGroup group(50);
    pool.submit(group, 50, UINT64_MAX);
    pool.wait(group);
    for (const std::atomic<int> &runs : group.runs) EXPECT_EQ(runs.load(), 1);
  }
}
