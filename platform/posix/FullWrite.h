// Writes bytes to a descriptor until all of them are written: a call that a signal interrupts is made
// again, and a descriptor that takes nothing for now (a non-blocking pipe, socket or terminal) is waited
// on until it takes more, so that neither ends a write that would have gone on.
#pragma once

#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "Interrupted.h"

namespace Posix {

// Waits until the descriptor takes bytes again; answers 0 or the system's error. A descriptor that has
// failed is answered by the write that follows.
inline int waitUntilWritable(int descriptor) {
  struct pollfd wanted = {descriptor, POLLOUT, 0};
  return retryInterrupted([&] { return poll(&wanted, 1, -1); }) < 0 ? errno : 0;
}

// Writes the `size` bytes at offset `at`, or where the descriptor stands when `at` is negative; answers 0
// or the system's error. `written` counts the bytes that were written, also when it fails.
inline int writeFully(int descriptor, const void *bytes, size_t size, off_t at, size_t &written) {
  const char *data = static_cast<const char *>(bytes);
  written = 0;
  while (written < size) {
    const ssize_t wrote = retryInterrupted([&] {
      return at < 0 ? write(descriptor, data + written, size - written)
                    : pwrite(descriptor, data + written, size - written, at + static_cast<off_t>(written));
    });
    if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (const int error = waitUntilWritable(descriptor)) return error;
      continue;
    }
    // A write that takes nothing of what remains would be made again for ever.
    if (wrote <= 0) return wrote < 0 ? errno : EIO;
    written += static_cast<size_t>(wrote);
  }
  return 0;
}

}  // namespace Posix
