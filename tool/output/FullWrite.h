// Writes bytes to a descriptor until all of them are written: a call that a signal interrupts is made
// again, and a descriptor that takes nothing for now (a non-blocking pipe, socket or terminal) is waited
// on until it takes more, so that neither ends a write that would have gone on.
#pragma once

#include <sys/types.h>

#include <cstddef>

// Writes the `size` bytes at offset `at`, or where the descriptor stands when `at` is negative; answers 0
// or the system's error. `written` counts the bytes that were written, also when it fails.
int writeFully(int descriptor, const void *bytes, size_t size, off_t at, size_t &written);
