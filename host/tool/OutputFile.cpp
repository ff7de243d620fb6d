/*
 * Buffers the bytes of one output and sends them to a destination that open settles: standard
 * output, a duplicate of a named descriptor, an existing non-regular file, or a temporary file
 * beside a regular target. The calls go open, then write as often as needed, then commit. Each
 * system failure passes through fail, which keeps the first reason and discards the output, so
 * that later writes and commits answer false. An empty temporary_ means there is nothing to rename
 * or remove.
 */
#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>

#include "SignalCleanup.h"

namespace {

// A threshold, not a limit: write flushes once 1,048,576 bytes are held, so the buffer can outgrow
// it by the size of the last write.
const size_t bufferBytes = 1 << 20;
// Ends the walk when links lead to each other (a to b to a), which is then reported as ELOOP.
const int longestSymlinkChain = 40;

// The descriptor a name stands for: /dev/fd/N, /proc/self/fd/N or this process's /proc/PID/fd/N
// (/dev/stdout and its kin are symlinks to one of them); -1 for any other name.
int descriptorNamed(const std::string &path) {
  // At most nine digits keep N below 1,000,000,000, so atoi cannot overflow an int.
  static const std::regex name("/(dev|proc/self|proc/([0-9]+))/fd/([0-9]{1,9})");
  std::smatch match;
  if (!std::regex_match(path, match, name)) return -1;
  // /proc/PID/fd/N of another process is a different descriptor from this process's N, so it
  // counts as an ordinary name.
  if (match[2].matched && std::atol(match[2].str().c_str()) != static_cast<long>(getpid())) return -1;
  return std::atoi(match[3].str().c_str());
}

// Where a write reaches: the last target of a chain of symlinks, which need not exist yet; or, when the
// chain passes a descriptor's name whose descriptor is no regular file (a pipe, FIFO, terminal, socket
// or device), that descriptor, to be written as it is.
bool resolveDestination(const std::string &path, std::string &resolved, int &descriptor, int &error) {
  std::filesystem::path at(path);
  descriptor = -1;
  for (int step = 0; step < longestSymlinkChain; ++step) {
    const int named = descriptorNamed(at.string());
    struct stat info;
    if (named >= 0) {
      if (fstat(named, &info) != 0) {
        error = errno;
        return false;
      }
      if (S_ISDIR(info.st_mode)) {
        error = EISDIR;
        return false;
      }
      // A descriptor on a regular file is not taken here: the walk goes on through its symlink to
      // the file's name, so that the file can be replaced by rename.
      if (!S_ISREG(info.st_mode)) {
        descriptor = named;
        return true;
      }
    }
    // A name that lstat cannot find also ends the walk with success, since the file may be about
    // to be created.
    if (lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      resolved = at.string();
      return true;
    }
    std::error_code failure;
    const std::filesystem::path target = std::filesystem::read_symlink(at, failure);
    if (failure) {
      error = failure.value();
      return false;
    }
    // A relative target counts from the link's own folder: /a/b/link to ../x becomes /a/b/../x.
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  error = ELOOP;
  return false;
}

mode_t newFileMode() {
  // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives 0666 &
  // ~022 = 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::existingIdentity(FileIdentity &identity) const {
  return isStandardOutput() ? identityOfDescriptor(STDOUT_FILENO, identity) : identityOf(path_, identity);
}

bool OutputFile::reachedPlace(FilePlace &place) const {
  std::string destination;
  int descriptor = -1, error = 0;
  return !isStandardOutput() && resolveDestination(path_, destination, descriptor, error) && descriptor < 0 &&
         placeOf(destination, place);
}

bool OutputFile::open() {
  buffer_.reserve(bufferBytes);
  SignalCleanup::install();
  if (isStandardOutput()) {
    descriptor_ = STDOUT_FILENO;
    return true;
  }
  int error = 0, named = -1;
  if (!resolveDestination(path_, destination_, named, error)) return fail(error);
  if (named >= 0) {
    // The duplicate lets commit and discard close descriptor_ while the descriptor the process was
    // given stays open.
    descriptor_ = fcntl(named, F_DUPFD_CLOEXEC, 0);
    return descriptor_ >= 0 || fail(errno);
  }
  struct stat info;
  const bool exists = lstat(destination_.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) {
    descriptor_ = ::open(destination_.c_str(), O_WRONLY | O_CLOEXEC);
    return descriptor_ >= 0 || fail(errno);
  }
  // The rename would replace a file that the user may not write.
  if (exists && access(destination_.c_str(), W_OK) != 0) return fail(errno);
  const std::filesystem::path destination(destination_);
  const std::filesystem::path folder = destination.has_parent_path() ? destination.parent_path() : ".";
  // The temporary file has to share the target's folder because rename does not work across file
  // systems. /data/out.pgm gives /data/.out.pgm.XXXXXX.
  const std::string pattern = (folder / ("." + destination.filename().string() + ".XXXXXX")).string();
  if (!SignalCleanup::createTemporary(pattern, descriptor_, temporary_)) return fail(errno);
  // The new file takes the place of the old one, so it carries over the old one's permission bits.
  if (fchmod(descriptor_, exists ? info.st_mode & 07777 : newFileMode()) != 0) return fail(errno);
  return true;
}

bool OutputFile::write(const void *data, size_t size) {
  if (failed() || descriptor_ < 0) return false;
  const char *bytes = static_cast<const char *>(data);
  buffer_.insert(buffer_.end(), bytes, bytes + size);
  return buffer_.size() < bufferBytes || flush();
}

bool OutputFile::flush() {
  size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t wrote = ::write(descriptor_, buffer_.data() + done, buffer_.size() - done);
    // A signal that arrived before any byte was written is no failure; the same bytes are tried
    // again.
    if (wrote < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno, so EIO stands in for it.
    if (wrote <= 0) return fail(wrote < 0 ? errno : EIO);
    done += static_cast<size_t>(wrote);
  }
  buffer_.clear();
  return true;
}

bool OutputFile::commit() {
  if (failed() || descriptor_ < 0 || !flush()) return false;
  if (isStandardOutput()) return true;
  const int descriptor = descriptor_;
  // Cleared before close, so that discard, called by fail, does not close the same number a second
  // time.
  descriptor_ = -1;
  // Some file systems report a failed write only at close, so this comes before the rename, while
  // the earlier file is still in place.
  if (close(descriptor) != 0) return fail(errno);
  if (!temporary_.empty() && std::rename(temporary_.c_str(), destination_.c_str()) != 0) return fail(errno);
  // The name must be cleared after the rename, or discard would try to unlink it.
  temporary_.clear();
  SignalCleanup::forget();
  return true;
}

bool OutputFile::fail(int error) {
  // A non-empty reason_ is what failed() tests. The error arrives as an argument, so the close and
  // unlink in discard cannot change it.
  if (reason_.empty()) reason_ = std::strerror(error);
  discard();
  return false;
}

void OutputFile::discard() {
  if (descriptor_ >= 0 && !isStandardOutput()) close(descriptor_);
  descriptor_ = -1;
  if (temporary_.empty()) return;
  unlink(temporary_.c_str());
  temporary_.clear();
  SignalCleanup::forget();
}
