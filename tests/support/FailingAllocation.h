// Makes allocations fail on purpose: it replaces the global operator new and delete (over malloc and
// free, so that the sanitizers pair them), so exactly one source file of a program includes it. While an
// Allocations lives, the allocations of the thread that made it are numbered from 0, and the one of the
// number it was given fails, as it would in a process out of memory; while `cap` is not 0, every
// allocation above it fails, on any thread. A failed allocation leaves ENOMEM in errno, as malloc does.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

namespace failingallocation {

inline std::atomic<size_t> cap{0};
inline std::atomic<bool> counting{false};
inline std::atomic<long> counted{0};
inline long failing = -1;
inline pthread_t countingThread;

inline bool failsNow(size_t size) {
  const size_t most = cap.load();
  if (most != 0 && size > most) return true;
  return counting.load() && pthread_equal(pthread_self(), countingThread) && counted++ == failing;
}

inline void *take(size_t size) {
  if (!failsNow(size)) return std::malloc(size ? size : 1);
  errno = ENOMEM;
  return nullptr;
}

// Counts the allocations from its making to done(); with `failing` at 0 or above, that one fails.
class Allocations {
 public:
  explicit Allocations(long fails = -1) {
    countingThread = pthread_self();
    counted = 0;
    failing = fails;
    counting = true;
  }
  ~Allocations() { done(); }
  long done() {
    counting = false;
    failing = -1;
    return counted;
  }
};

}  // namespace failingallocation

void *operator new(size_t size) {
  if (void *memory = failingallocation::take(size)) return memory;
  throw std::bad_alloc();
}
void *operator new[](size_t size) { return operator new(size); }
void *operator new(size_t size, const std::nothrow_t &) noexcept { return failingallocation::take(size); }
void *operator new[](size_t size, const std::nothrow_t &) noexcept { return failingallocation::take(size); }
// Not inlined: a compiler that sees free() where a new-expression's memory goes takes it for a mismatch.
__attribute__((noinline)) void operator delete(void *memory) noexcept { std::free(memory); }
__attribute__((noinline)) void operator delete[](void *memory) noexcept { std::free(memory); }
__attribute__((noinline)) void operator delete(void *memory, size_t) noexcept { std::free(memory); }
__attribute__((noinline)) void operator delete[](void *memory, size_t) noexcept { std::free(memory); }
__attribute__((noinline)) void operator delete(void *memory, const std::nothrow_t &) noexcept { std::free(memory); }
__attribute__((noinline)) void operator delete[](void *memory, const std::nothrow_t &) noexcept { std::free(memory); }
