/* The settings of libfailalloc.so, a library that a test preloads (LD_PRELOAD) into a process to make one
 * allocation fail as it fails in a process whose memory ran out, and to count the allocations of a plain
 * run. Every call of malloc, calloc, realloc, reallocarray, memalign, aligned_alloc, posix_memalign, valloc
 * and pvalloc counts, from any thread and from any library: the C++ runtime's operator new, the C
 * library's own (strdup, fopen, ...) and the dynamic loader's (dlopen) all call them. A realloc to size 0
 * frees and does not count. All settings come from the process's environment:
 *
 *   FAILALLOC_AT=N        the Nth call (from 1) fails: null with errno ENOMEM (posix_memalign answers
 *                         ENOMEM). Unset or 0: none fails.
 *   FAILALLOC_COUNTS=file at exit the process writes there the number of calls it made, one line.
 *   FAILALLOC_TRACE=file  when the Nth call fails, the stack of that call is written there (the names of
 *                         its functions as the loader knows them), so that a failure can be placed.
 *
 * The sanitizers' runtimes bring allocators of their own that cannot be interposed: preload this library
 * into processes built without them. */
#pragma once
