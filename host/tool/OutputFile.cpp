#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "SignalCleanup.h"

namespace {

const size_t bufferBytes = 1 << 20;
const int longestSymlinkChain = 40;

// The name a write reaches: symlinks followed to their last target, which need not exist yet.
bool resolveSymlinks(const std::string &path, std::string &resolved, int &error) {
  std::filesystem::path at(path);
  for (int step = 0; step < longestSymlinkChain; ++step) {
    struct stat info;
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
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  error = ELOOP;
  return false;
}

mode_t newFileMode() {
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

bool OutputFile::open() {
  buffer_.reserve(bufferBytes);
  if (isStandardOutput()) {
    descriptor_ = STDOUT_FILENO;
    return true;
  }
  int error = 0;
  if (!resolveSymlinks(path_, destination_, error)) return fail(error);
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
  std::string pattern = (folder / ("." + destination.filename().string() + ".XXXXXX")).string();
  descriptor_ = mkostemp(pattern.data(), O_CLOEXEC);
  if (descriptor_ < 0) return fail(errno);
  temporary_ = pattern;
  SignalCleanup::removeOnSignal(temporary_);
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
    if (wrote < 0 && errno == EINTR) continue;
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
  descriptor_ = -1;
  if (close(descriptor) != 0) return fail(errno);
  if (!temporary_.empty() && std::rename(temporary_.c_str(), destination_.c_str()) != 0) return fail(errno);
  temporary_.clear();
  SignalCleanup::forget();
  return true;
}

bool OutputFile::fail(int error) {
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
