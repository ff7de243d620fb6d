#include "RenameCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "Interrupted.h"

namespace {

// A mount point as the system marks it, or, where it marks none, one that lies on another device than
// its folder.
bool isMountPoint(int descriptor, const std::string &path) {
  struct statx info;
  if (Posix::retryInterrupted([&] { return statx(descriptor, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &info); }) != 0)
    return true;
  if ((info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 && (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0)
    return true;
  const std::filesystem::path file(path);
  struct stat folder;
  const std::string parent = file.has_parent_path() ? file.parent_path().string() : ".";
  if (Posix::retryInterrupted([&] { return stat(parent.c_str(), &folder); }) != 0) return true;
  return folder.st_dev != makedev(info.stx_dev_major, info.stx_dev_minor);
}

}  // namespace

bool renameKeeps(int descriptor, const std::string &path) {
  struct stat info;
  if (Posix::retryInterrupted([&] { return fstat(descriptor, &info); }) != 0 || info.st_nlink != 1 ||
      info.st_uid != geteuid())
    return false;
  // A file system that keeps no extended attributes has none to lose.
  const ssize_t attributes = Posix::retryInterrupted([&] { return flistxattr(descriptor, nullptr, 0); });
  if (attributes > 0 || (attributes < 0 && errno != ENOTSUP)) return false;
  return !isMountPoint(descriptor, path);
}
