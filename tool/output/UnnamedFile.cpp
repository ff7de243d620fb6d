/*
 * Tries O_TMPFILE first, then falls back on a SignalCleanup temporary that is unlinked while its
 * descriptor stays open.
 */
#include "UnnamedFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "Interrupted.h"
#include "SignalCleanup.h"

int createUnnamedFile(const std::string &folder, std::string &named) {
  named.clear();
  const int descriptor =
      Posix::retryInterrupted([&] { return open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); });
  // Only these errors, EISDIR coming from kernels that predate the flag, lead to the fallback;
  // others, such as EACCES, return -1 at once.
  if (descriptor >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return descriptor;
  int standIn = -1;
  std::string path;
  if (!SignalCleanup::createTemporary(folder + "/.velim.XXXXXX", 0600, standIn, path)) return -1;
  if (Posix::retryInterrupted([&] { return unlink(path.c_str()); }) != 0) {
    named = path;
    return standIn;
  }
  // Unmarked only after the unlink, since a signal between the two would otherwise leave the file
  // behind.
  SignalCleanup::forget();
  return standIn;
}
