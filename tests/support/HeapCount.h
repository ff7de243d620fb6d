// Heap accounting for the peak-memory figures of the benchmarks and the memory bounds of the tests. It
// replaces the global operator new and delete and, in builds without sanitizers (whose runtimes own the
// C allocator), malloc, calloc, realloc, free and the aligned allocations too; so exactly one source file
// of a program includes it, and every allocation, the program's own and that of the libraries it links
// or loads (the kit takes raster buffers with calloc and metadata with malloc and realloc), passes here.
#pragma once

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HEAPCOUNT_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define HEAPCOUNT_SANITIZED 1
#endif
#endif

#ifndef HEAPCOUNT_SANITIZED
// The C library's own allocator, which the replacements below count and forward to.
extern "C" {
void *__libc_malloc(size_t size) noexcept;
void *__libc_calloc(size_t count, size_t size) noexcept;
void *__libc_realloc(void *p, size_t size) noexcept;
void *__libc_memalign(size_t alignment, size_t size) noexcept;
void *__libc_valloc(size_t size) noexcept;
void *__libc_pvalloc(size_t size) noexcept;
void __libc_free(void *p) noexcept;
}
#endif

namespace heapcount {

inline std::atomic<int64_t> live{0};
inline std::atomic<int64_t> peak{0};
// Every byte ever taken, freed or not.
inline std::atomic<int64_t> taken{0};
// While not 0, an allocation that would bring the bytes in use above it fails, as it would in a process
// out of memory: code that outgrows a test's bound fails there instead of taking the machine's memory.
inline std::atomic<int64_t> limit{0};

inline void raisePeak(int64_t now) {
  int64_t highest = peak.load();
  while (now > highest && !peak.compare_exchange_weak(highest, now)) {
  }
}

inline bool passesLimit(int64_t now) {
  const int64_t cap = limit.load();
  return cap != 0 && now > cap;
}

// Counts the allocation, or frees it and answers null when it would pass the limit.
inline void *noteAllocation(void *p) {
  if (p == nullptr) return nullptr;
  const int64_t size = int64_t(malloc_usable_size(p));
  const int64_t now = live += size;
  if (passesLimit(now)) {
    live -= size;
#ifdef HEAPCOUNT_SANITIZED
    std::free(p);
#else
    __libc_free(p);
#endif
    return nullptr;
  }
  taken += size;
  raisePeak(now);
  return p;
}

inline void noteRelease(void *p) {
  if (p != nullptr) live -= int64_t(malloc_usable_size(p));
}

// Where operator new takes its blocks and delete returns them: the counted malloc and free below, or,
// under the sanitizers, the runtime's, counted here.
inline void *takeForNew(size_t size) {
#ifdef HEAPCOUNT_SANITIZED
  return noteAllocation(std::malloc(size ? size : 1));
#else
  return std::malloc(size ? size : 1);
#endif
}

inline void giveBackFromDelete(void *p) {
#ifdef HEAPCOUNT_SANITIZED
  noteRelease(p);
#endif
  std::free(p);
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

#ifndef HEAPCOUNT_SANITIZED
extern "C" {
void *malloc(size_t size) noexcept { return heapcount::noteAllocation(__libc_malloc(size)); }
void *calloc(size_t count, size_t size) noexcept { return heapcount::noteAllocation(__libc_calloc(count, size)); }
void free(void *p) noexcept {
  heapcount::noteRelease(p);
  __libc_free(p);
}
void *realloc(void *p, size_t size) noexcept {
  if (p == nullptr) return malloc(size);
  if (size == 0) {
    free(p);
    return nullptr;
  }
  // Refused before the block moves, so that a refusal leaves it as it was.
  const int64_t before = int64_t(malloc_usable_size(p));
  if (heapcount::passesLimit(heapcount::live.load() + int64_t(size) - before)) return nullptr;
  void *moved = __libc_realloc(p, size);
  if (moved == nullptr) return nullptr;
  const int64_t after = int64_t(malloc_usable_size(moved));
  heapcount::raisePeak(heapcount::live += after - before);
  heapcount::taken += moved == p ? (after > before ? after - before : 0) : after;
  return moved;
}
void *memalign(size_t alignment, size_t size) noexcept {
  return heapcount::noteAllocation(__libc_memalign(alignment, size));
}
void *aligned_alloc(size_t alignment, size_t size) noexcept { return memalign(alignment, size); }
int posix_memalign(void **out, size_t alignment, size_t size) noexcept {
  if (alignment < sizeof(void *) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void *p = memalign(alignment, size);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}
void *valloc(size_t size) noexcept { return heapcount::noteAllocation(__libc_valloc(size)); }
void *pvalloc(size_t size) noexcept { return heapcount::noteAllocation(__libc_pvalloc(size)); }
}
#endif

void *operator new(size_t size) {
  void *p = heapcount::takeForNew(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void *operator new[](size_t size) { return operator new(size); }
void *operator new(size_t size, const std::nothrow_t &) noexcept { return heapcount::takeForNew(size); }
void *operator new[](size_t size, const std::nothrow_t &tag) noexcept { return operator new(size, tag); }
// Once g++ inlines this replacement into a caller, it sees free() given a pointer that came from
// operator new and warns of a mismatch; the pairing here is malloc with free, as it should be.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void *p) noexcept { heapcount::giveBackFromDelete(p); }
#pragma GCC diagnostic pop
void operator delete[](void *p) noexcept { operator delete(p); }
void operator delete(void *p, size_t) noexcept { operator delete(p); }
void operator delete[](void *p, size_t) noexcept { operator delete(p); }
