/* Preloaded into a process under test, makes the Nth allocation fail and counts the allocations of a plain
 * run (failalloc.h tells the settings). The C library's own entry points allocate, so that memory from here
 * is the C library's and its free() releases it. Written in C and allocating nothing itself, so that it
 * works before the C++ runtime starts and under the dynamic loader. */
#define _GNU_SOURCE
#include "failalloc.h"

#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern void *__libc_malloc(size_t size);
extern void *__libc_calloc(size_t count, size_t size);
extern void *__libc_realloc(void *memory, size_t size);
extern void *__libc_memalign(size_t alignment, size_t size);

static long calls;
static long failAt;
static pid_t startingProcess;
/* Set on a thread while it writes a trace: what the trace allocates neither counts nor fails. */
static __thread int tracing __attribute__((tls_model("initial-exec")));

/* getenv allocates nothing, and the settings are read before the first allocation that could fail. */
__attribute__((constructor(101))) static void started(void) {
  startingProcess = getpid();
  const char *at = getenv("FAILALLOC_AT");
  __atomic_store_n(&failAt, at ? atol(at) : 0, __ATOMIC_RELEASE);
}

static void writeTrace(void) {
  const char *file = getenv("FAILALLOC_TRACE");
  if (!file || !*file) return;
  tracing = 1;
  void *frames[64];
  const int count = backtrace(frames, 64);
  const int fd = open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) {
    backtrace_symbols_fd(frames, count, fd);
    close(fd);
  }
  tracing = 0;
}

/* Counts the call; answers whether it is the one that fails, with errno set as the C library sets it. */
static int failsNow(void) {
  if (tracing) return 0;
  const long number = __atomic_add_fetch(&calls, 1, __ATOMIC_RELAXED);
  if (number != __atomic_load_n(&failAt, __ATOMIC_ACQUIRE)) return 0;
  writeTrace();
  errno = ENOMEM;
  return 1;
}

void *malloc(size_t size) { return failsNow() ? NULL : __libc_malloc(size); }

void *calloc(size_t count, size_t size) { return failsNow() ? NULL : __libc_calloc(count, size); }

void *realloc(void *memory, size_t size) {
  if (memory && size == 0) return __libc_realloc(memory, 0);
  return failsNow() ? NULL : __libc_realloc(memory, size);
}

void *reallocarray(void *memory, size_t count, size_t size) {
  size_t bytes;
  if (__builtin_mul_overflow(count, size, &bytes)) {
    errno = ENOMEM;
    return NULL;
  }
  return realloc(memory, bytes);
}

void *memalign(size_t alignment, size_t size) { return failsNow() ? NULL : __libc_memalign(alignment, size); }

void *aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void **out, size_t alignment, size_t size) {
  if (alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  const int saved = errno;
  void *memory = memalign(alignment, size);
  if (!memory) {
    errno = saved;
    return ENOMEM;
  }
  *out = memory;
  return 0;
}

void *valloc(size_t size) { return memalign((size_t)sysconf(_SC_PAGESIZE), size); }

void *pvalloc(size_t size) {
  const size_t page = (size_t)sysconf(_SC_PAGESIZE);
  if (size > SIZE_MAX - page) {
    errno = ENOMEM;
    return NULL;
  }
  return memalign(page, (size + page - 1) / page * page);
}

/* A child that a fork made and that exits without exec leaves the parent's count alone. */
__attribute__((destructor)) static void ended(void) {
  const char *file = getenv("FAILALLOC_COUNTS");
  if (!file || !*file || getpid() != startingProcess) return;
  const int fd = open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char line[32];
  const int length = snprintf(line, sizeof line, "%ld\n", __atomic_load_n(&calls, __ATOMIC_RELAXED));
  if (length > 0 && write(fd, line, (size_t)length) < 0) line[0] = 0;
  close(fd);
}
