/*
 * Overwrites an open file with an image from another descriptor, in an order that puts off the
 * loss of old bytes as long as possible. copyInPlace reserves space, has copyRange write the part
 * past the old length and then the part over the old bytes, and finally cuts and syncs. What each
 * copyRange call reports as written decides the `left` state given back with an error.
 */
#include "InPlaceCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "FullWrite.h"
#include "Interrupted.h"
#include "SignalCleanup.h"

namespace {

const size_t bufferBytes = 1 << 20;

// Copies the bytes from `from` to `to` of the source to the same places of the target; answers 0 or the
// system's error, and `wrote` tells whether any byte reached the target.
int copyRange(int source, int target, off_t from, off_t to, std::vector<char> &buffer, bool &wrote) {
  for (off_t done = from; done < to;) {
    const size_t wanted = static_cast<size_t>(std::min<off_t>(to - done, bufferBytes));
    const ssize_t got = Posix::retryInterrupted([&] { return pread(source, buffer.data(), wanted, done); });
    // A read of 0 bytes means the source ended before `to`; without an error here the loop would
    // never end.
    if (got <= 0) return got < 0 ? errno : EIO;
    size_t written = 0;
    const int error = Posix::writeFully(target, buffer.data(), static_cast<size_t>(got), done, written);
    wrote = wrote || written > 0;
    if (error != 0) return error;
    done += got;
  }
  return 0;
}

int cut(int target, off_t size) {
  return Posix::retryInterrupted([&] { return ftruncate(target, size); }) == 0 ? 0 : errno;
}

}  // namespace

InPlaceCopy copyInPlace(int source, int target, off_t size, std::vector<char> &buffer) {
  InPlaceCopy copy;
  struct stat info;
  if (Posix::retryInterrupted([&] { return fstat(target, &info); }) != 0) {
    copy.error = errno;
    return copy;
  }
  const off_t oldSize = info.st_size;
  // FALLOC_FL_KEEP_SIZE leaves the file's length alone, so a failed reservation changes nothing a
  // reader sees.
  if (Posix::retryInterrupted([&] { return fallocate(target, FALLOC_FL_KEEP_SIZE, 0, size); }) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS) {
    copy.error = errno;
    return copy;
  }
  const SignalCleanup::Deferred deferred;
  buffer.resize(bufferBytes);
  // With 3 MiB of old bytes and a 5 MiB image, kept is 3 MiB: bytes 3 to 5 MiB go first, then 0 to
  // 3. When the image is the shorter one, kept equals size and the first copy does nothing.
  const off_t kept = std::min(oldSize, size);
  bool wroteEnd = false, wroteOld = false;
  copy.error = copyRange(source, target, kept, size, buffer, wroteEnd);
  if (copy.error == 0) copy.error = copyRange(source, target, 0, kept, buffer, wroteOld);
  buffer.clear();
  if (copy.error != 0) {
    // Bytes past the old length alone are cut off again.
    if (wroteOld || (wroteEnd && cut(target, oldSize) != 0)) copy.left = InPlaceCopy::Left::InPart;
    return copy;
  }
  copy.left = InPlaceCopy::Left::Image;
  if (oldSize > size && (copy.error = cut(target, size)) != 0) {
    copy.left = InPlaceCopy::Left::ImageAndOldEnd;
    return copy;
  }
  // A failed sync sets only the error; `left` stays Image, because the bytes and the length are
  // already the new ones.
  if (Posix::retryInterrupted([&] { return fsync(target); }) != 0) copy.error = errno;
  return copy;
}
