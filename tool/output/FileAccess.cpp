#include "FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "ErrorText.h"
#include "Interrupted.h"

namespace {

const int longestSymlinkChain = 40;

FileIdentity identityFrom(const struct stat &info) { return FileIdentity{info.st_dev, info.st_ino}; }

// Why a file of this type is not read; empty for a regular file.
std::string typeReason(mode_t mode) {
  if (S_ISREG(mode)) return std::string();
  if (S_ISDIR(mode)) return Posix::errorText(EISDIR);
  const char *type = S_ISFIFO(mode) ? "a FIFO" : S_ISSOCK(mode) ? "a socket" : "a device";
  return std::string("it is ") + type + ", not a regular file";
}

}  // namespace

std::string unreadableReason(const std::string &path) {
  struct stat info;
  if (Posix::retryInterrupted([&] { return stat(path.c_str(), &info); }) != 0) return Posix::errorText(errno);
  // Told before the file is opened: opening a FIFO waits for a writer, and opening a device may act on it.
  std::string reason = typeReason(info.st_mode);
  if (!reason.empty()) return reason;
  // Not waiting either should the name have become a FIFO since.
  const int fd = Posix::retryInterrupted([&] { return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); });
  if (fd < 0) return Posix::errorText(errno);
  reason = Posix::retryInterrupted([&] { return fstat(fd, &info); }) != 0 ? Posix::errorText(errno)
                                                                          : typeReason(info.st_mode);
  Posix::closeDescriptor(fd);
  return reason;
}

std::string notRegularReason(const std::string &path) {
  struct stat info;
  return Posix::retryInterrupted([&] { return stat(path.c_str(), &info); }) == 0 ? typeReason(info.st_mode)
                                                                                 : std::string();
}

bool namesNoFile(int error) { return error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG; }

bool identityOf(const std::string &path, FileIdentity &identity) {
  struct stat info;
  if (path.empty() || Posix::retryInterrupted([&] { return stat(path.c_str(), &info); }) != 0) return false;
  identity = identityFrom(info);
  return true;
}

bool identityOfDescriptor(int descriptor, FileIdentity &identity) {
  struct stat info;
  if (Posix::retryInterrupted([&] { return fstat(descriptor, &info); }) != 0) return false;
  identity = identityFrom(info);
  return true;
}

bool placeOf(const std::string &path, FilePlace &place) {
  std::string reached;
  int error = 0;
  if (!followLinks(path, reached, error)) return false;
  const std::filesystem::path file(reached);
  place.name = file.filename().string();
  return !place.name.empty() && identityOf(file.has_parent_path() ? file.parent_path().string() : ".", place.folder);
}

bool followLinks(const std::string &path, std::string &reached, int &error,
                 const std::function<bool(const std::filesystem::path &)> &stop) {
  std::filesystem::path at(path);
  for (int step = 0; step < longestSymlinkChain; ++step) {
    if (stop && stop(at)) {
      reached = at.string();
      return true;
    }
    struct stat info;
    if (Posix::retryInterrupted([&] { return lstat(at.c_str(), &info); }) != 0) {
      // Only a name that is not there ends the walk: one that cannot be looked at may be a link all the same.
      if (!namesNoFile(errno)) {
        error = errno;
        return false;
      }
      reached = at.string();
      return true;
    }
    if (!S_ISLNK(info.st_mode)) {
      reached = at.string();
      return true;
    }
    std::error_code failure;
    const std::filesystem::path target = std::filesystem::read_symlink(at, failure);
    if (failure) {
      error = failure.value();
      return false;
    }
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  error = ELOOP;
  return false;
}
