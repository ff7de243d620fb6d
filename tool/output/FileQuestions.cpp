/*
 * Answers questions about a path in three values by sorting each errno once, in failed: one that
 * reachesNothing accepts becomes No, any other is stored in `error` and becomes Open. `error` is
 * written only with Open, so callers read it only then. isElfFile looks at the path before opening
 * it and again through the descriptor, so the bytes it tests belong to the file of the given
 * identity.
 */
#include "FileQuestions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "Interrupted.h"

namespace {

Answer failed(int failure, int &error) {
  if (reachesNothing(failure)) return Answer::No;
  error = failure;
  return Answer::Open;
}

}  // namespace

// Wider than namesNoFile, which leaves out EACCES and ELOOP: a file behind a folder this process
// may not search counts as absent here.
bool reachesNothing(int error) {
  return error == ENOENT || error == ENOTDIR || error == EACCES || error == ELOOP || error == ENAMETOOLONG;
}

Answer identityAt(const std::string &path, FileIdentity &identity, int &error) {
  struct stat info;
  if (path.empty()) return Answer::No;
  if (Posix::retryInterrupted([&] { return stat(path.c_str(), &info); }) != 0) return failed(errno, error);
  identity = FileIdentity{info.st_dev, info.st_ino};
  return Answer::Yes;
}

Answer placeAt(const std::string &path, FilePlace &place, int &error) {
  std::string reached;
  int failure = 0;
  if (!followLinks(path, reached, failure)) return failed(failure, error);
  const std::filesystem::path file(reached);
  place.name = file.filename().string();
  // A path that ends in a slash, such as "out/", has an empty last name and so no place for a
  // file.
  if (place.name.empty()) return Answer::No;
  return identityAt(file.has_parent_path() ? file.parent_path().string() : ".", place.folder, error);
}

Answer isElfFile(const std::string &path, const FileIdentity &identity, int &error) {
  struct stat info;
  if (Posix::retryInterrupted([&] { return stat(path.c_str(), &info); }) != 0) return failed(errno, error);
  // Opening a device may act on it.
  if (!S_ISREG(info.st_mode)) return Answer::No;
  // Opening does not wait, should the name have become a FIFO since it was looked at.
  const int fd =
      Posix::retryInterrupted([&] { return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
  if (fd < 0) return failed(errno, error);
  char magic[4] = {};
  ssize_t got = 0;
  Answer answer = Answer::No;
  if (Posix::retryInterrupted([&] { return fstat(fd, &info); }) != 0) {
    answer = failed(errno, error);
  } else if (S_ISREG(info.st_mode) && FileIdentity{info.st_dev, info.st_ino} == identity) {
    got = Posix::retryInterrupted([&] { return pread(fd, magic, sizeof magic, 0); });
    // A file of 3 bytes gives got == 3 and stays No. The literal is in two pieces because E is a
    // hex digit, which the \x7f escape would otherwise take in.
    if (got < 0)
      answer = failed(errno, error);
    else if (got == sizeof magic && std::memcmp(magic,
                                                "\x7f"
                                                "ELF",
                                                sizeof magic) == 0)
      answer = Answer::Yes;
  }
  Posix::closeDescriptor(fd);
  return answer;
}
