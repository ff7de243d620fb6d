/*
 * Answers whether a path can be read and which file or folder it names, by asking the system
 * through descriptors and stat.
 */
#include "FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {
FileIdentity identityFrom(const struct stat &info) { return FileIdentity{info.st_dev, info.st_ino}; }
}  // namespace

std::string unreadableReason(const std::string &path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  struct stat info;
  // Opening a folder read-only succeeds, so it is turned into EISDIR here. The error is kept
  // before close, which may change errno.
  const int statError = fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
  close(fd);
  return statError != 0 ? std::strerror(statError) : std::string();
}

bool identityOf(const std::string &path, FileIdentity &identity) {
  struct stat info;
  if (path.empty() || stat(path.c_str(), &info) != 0) return false;
  identity = identityFrom(info);
  return true;
}

bool identityOfDescriptor(int descriptor, FileIdentity &identity) {
  struct stat info;
  if (fstat(descriptor, &info) != 0) return false;
  identity = identityFrom(info);
  return true;
}

bool placeOf(const std::string &path, FilePlace &place) {
  const std::filesystem::path file(path);
  place.name = file.filename().string();
  // A bare name such as a.sid has no parent path, so its folder is the current one.
  return !place.name.empty() && identityOf(file.has_parent_path() ? file.parent_path().string() : ".", place.folder);
}
