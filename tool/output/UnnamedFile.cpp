#include "UnnamedFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "SignalCleanup.h"

int createUnnamedFile(const std::string &folder) {
  const int descriptor = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (descriptor >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return descriptor;
  int named = -1;
  std::string path;
  if (!SignalCleanup::createTemporary(folder + "/.velim.XXXXXX", named, path)) return -1;
  unlink(path.c_str());
  SignalCleanup::forget();
  return named;
}
