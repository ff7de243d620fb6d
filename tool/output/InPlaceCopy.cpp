#include "InPlaceCopy.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "SignalCleanup.h"

namespace {

const size_t bufferBytes = 1 << 20;

// Writes the bytes at the offset; answers 0 or the system's error.
int writeAt(int descriptor, const char *bytes, size_t size, off_t at, bool &touched) {
  for (size_t put = 0; put < size;) {
    const ssize_t wrote = pwrite(descriptor, bytes + put, size - put, at + static_cast<off_t>(put));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return wrote < 0 ? errno : EIO;
    touched = true;
    put += static_cast<size_t>(wrote);
  }
  return 0;
}

}  // namespace

InPlaceCopy copyInPlace(int source, int target, off_t size, std::vector<char> &buffer) {
  InPlaceCopy copy;
  if (fallocate(target, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS) {
    copy.error = errno;
    return copy;
  }
  const SignalCleanup::Deferred deferred;
  buffer.resize(bufferBytes);
  for (off_t done = 0; done < size && copy.error == 0;) {
    const ssize_t read =
        pread(source, buffer.data(), static_cast<size_t>(std::min<off_t>(size - done, bufferBytes)), done);
    if (read <= 0) {
      copy.error = read < 0 ? errno : EIO;
      break;
    }
    copy.error = writeAt(target, buffer.data(), static_cast<size_t>(read), done, copy.touched);
    done += read;
  }
  buffer.clear();
  if (copy.error == 0 && ftruncate(target, size) != 0) copy.error = errno;
  return copy;
}
