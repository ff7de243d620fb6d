/*
 * Calls stat again while signals interrupt it, and turns a failure's errno into the thread's last
 * error.
 */
#include "FileStatus.h"

#include <cerrno>

#include "Interrupted.h"
#include "win32layer.h"

bool fileStatus(const std::string &path, struct stat &info) {
  if (Posix::retryInterrupted([&] { return stat(path.c_str(), &info); }) == 0) return true;
  // errno is read straight after the failed call, before another call can change it.
  SetLastError(win32ErrorOfErrno(errno));
  return false;
}
