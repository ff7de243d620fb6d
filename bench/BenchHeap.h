// Heap accounting for the benchmarks' peak-memory figures. It replaces the global operator new and
// delete, so exactly one source file of a benchmark program includes it; every allocation through
// new, the program's own and that of the libraries it links or loads, passes here.
#pragma once

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace benchheap {

inline std::atomic<int64_t> live{0};
inline std::atomic<int64_t> peak{0};

inline void noteAllocation(void *p) {
  if (p == nullptr) return;
  const int64_t now = live += int64_t(malloc_usable_size(p));
  int64_t highest = peak.load();
  while (now > highest && !peak.compare_exchange_weak(highest, now)) {
  }
}

// Starts a new peak from the bytes in use now, and answers them.
inline int64_t startPeak() {
  const int64_t now = live.load();
  peak = now;
  return now;
}

// The highest use since startPeak answered `start`, above it.
inline int64_t peakSince(int64_t start) { return peak.load() - start; }

}  // namespace benchheap

void *operator new(size_t size) {
  void *p = std::malloc(size ? size : 1);
  if (p == nullptr) throw std::bad_alloc();
  benchheap::noteAllocation(p);
  return p;
}
void *operator new[](size_t size) { return operator new(size); }
void *operator new(size_t size, const std::nothrow_t &) noexcept {
  void *p = std::malloc(size ? size : 1);
  benchheap::noteAllocation(p);
  return p;
}
void *operator new[](size_t size, const std::nothrow_t &tag) noexcept { return operator new(size, tag); }
void operator delete(void *p) noexcept {
  if (p == nullptr) return;
  benchheap::live -= int64_t(malloc_usable_size(p));
  std::free(p);
}
void operator delete[](void *p) noexcept { operator delete(p); }
void operator delete(void *p, size_t) noexcept { operator delete(p); }
void operator delete[](void *p, size_t) noexcept { operator delete(p); }
