// Heap accounting for the peak-memory figures of the benchmarks and the memory bounds of the tests. It
// replaces the global operator new and delete, so exactly one source file of a program includes it;
// every allocation through new, the program's own and that of the libraries it links or loads, passes
// here.
#pragma once

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace heapcount {

inline std::atomic<int64_t> live{0};
inline std::atomic<int64_t> peak{0};
// Every byte ever taken, freed or not.
inline std::atomic<int64_t> taken{0};
// While not 0, an allocation that would bring the bytes in use above it fails, as it would in a process
// out of memory: code that outgrows a test's bound fails there instead of taking the machine's memory.
inline std::atomic<int64_t> limit{0};

// Counts the allocation, or frees it and answers null when it would pass the limit.
inline void *noteAllocation(void *p) {
  if (p == nullptr) return nullptr;
  const int64_t size = int64_t(malloc_usable_size(p));
  const int64_t now = live += size;
  const int64_t cap = limit.load();
  if (cap != 0 && now > cap) {
    live -= size;
    std::free(p);
    return nullptr;
  }
  taken += size;
  int64_t highest = peak.load();
  while (now > highest && !peak.compare_exchange_weak(highest, now)) {
  }
  return p;
}

// Starts a new peak from the bytes in use now, and answers them.
inline int64_t startPeak() {
  const int64_t now = live.load();
  peak = now;
  return now;
}

// The highest use since startPeak answered `start`, above it.
inline int64_t peakSince(int64_t start) { return peak.load() - start; }

}  // namespace heapcount

void *operator new(size_t size) {
  void *p = heapcount::noteAllocation(std::malloc(size ? size : 1));
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void *operator new[](size_t size) { return operator new(size); }
void *operator new(size_t size, const std::nothrow_t &) noexcept {
  return heapcount::noteAllocation(std::malloc(size ? size : 1));
}
void *operator new[](size_t size, const std::nothrow_t &tag) noexcept { return operator new(size, tag); }
// Once g++ inlines this replacement into a caller, it sees free() given a pointer that came from
// operator new and warns of a mismatch; the pairing here is malloc with free, as it should be.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void *p) noexcept {
  if (p == nullptr) return;
  heapcount::live -= int64_t(malloc_usable_size(p));
  std::free(p);
}
#pragma GCC diagnostic pop
void operator delete[](void *p) noexcept { operator delete(p); }
void operator delete(void *p, size_t) noexcept { operator delete(p); }
void operator delete[](void *p, size_t) noexcept { operator delete(p); }
