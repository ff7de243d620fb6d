#include "FullWrite.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "Interrupted.h"

namespace {

// Waits until the descriptor takes bytes again; answers 0 or the system's error. A descriptor that has
// failed is answered by the write that follows.
int waitUntilWritable(int descriptor) {
  struct pollfd wanted = {descriptor, POLLOUT, 0};
  return Posix::retryInterrupted([&] { return poll(&wanted, 1, -1); }) < 0 ? errno : 0;
}

}  // namespace

int writeFully(int descriptor, const void *bytes, size_t size, off_t at, size_t &written) {
  const char *data = static_cast<const char *>(bytes);
  written = 0;
  while (written < size) {
    const ssize_t wrote = Posix::retryInterrupted([&] {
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
