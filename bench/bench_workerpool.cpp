// What handing a group of units to the worker pool costs against running it on the calling thread: a
// group of `units` units of `work` nanoseconds in all (each unit busy for its share) is submitted and
// waited for, on a pool of 1 thread (the serial path) and of 8, the latter handing out every group
// (hand-off 0) or only those of QVWorkerPool::kHandOffWork or more (hand-off 1). Where 8 threads that
// hand out every group begin to win is the least work a decoder's group must hold to be handed out.
// Ahead: the calling thread does as much work of its own before it waits, as a decoder does while a
// strip decodes in the background.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <utility>

#include "QVWorkGroup.h"
#include "QVWorkerPool.h"

using namespace Quovane;

namespace {

void busyFor(std::chrono::nanoseconds span) {
  const auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end) {
  }
}

class BusyGroup : public QVWorkGroup {
 public:
  explicit BusyGroup(std::chrono::nanoseconds perUnit) : perUnit_(perUnit) {}

 protected:
  void runUnit(uint32_t, uint32_t) noexcept override { busyFor(perUnit_); }

 private:
  std::chrono::nanoseconds perUnit_;
};

void handOff(benchmark::State &state, bool ahead) {
  const uint32_t threads = uint32_t(state.range(0)), units = uint32_t(state.range(1));
  const uint64_t work = uint64_t(state.range(2));
  QVWorkerPool pool(threads, state.range(3) != 0 ? QVWorkerPool::kHandOffWork : 0);
  BusyGroup group(std::chrono::nanoseconds(work / units));
  for (auto _ : state) {
    pool.submit(group, units, work, !ahead);
    if (ahead) busyFor(std::chrono::nanoseconds(work));
    pool.wait(group);
  }
  state.counters["threads"] = double(pool.getThreadCount());
}

void BM_HandOff(benchmark::State &state) { handOff(state, false); }
void BM_HandOffAhead(benchmark::State &state) { handOff(state, true); }

void cases(benchmark::internal::Benchmark *bench) {
  bench->ArgNames({"threads", "units", "work", "hand-off"});
  for (int64_t units : {1, 8, 64})
    for (int64_t work : {2000, 8000, 32000, 64000, 128000, 512000})
      for (const auto &pool : {std::pair<int64_t, int64_t>{1, 0}, {8, 0}, {8, 1}})
        bench->Args({pool.first, units, work, pool.second});
}

}  // namespace

BENCHMARK(BM_HandOff)->Apply(cases)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_HandOffAhead)->Apply(cases)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
