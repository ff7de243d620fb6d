#include "OutputFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>

#include "SignalCleanup.h"
#include "StandardDescriptors.h"

namespace {

const size_t bufferBytes = 1 << 20;
const int longestSymlinkChain = 40;
// What the temporary name adds to OUT's: a dot before it and ".XXXXXX" after it.
const size_t temporaryNameBytes = 8;

// The descriptor that a name in this process's descriptor folder under /proc stands for (/dev/fd,
// /dev/stdout and /proc/self/fd lead there, as may any folder on the way); -1 for any other name.
int descriptorNamed(const std::filesystem::path &at) {
  static const std::regex descriptorFolder("/proc/([0-9]+)(/task/[0-9]+)?/fd");
  static const std::regex number("0|[1-9][0-9]{0,8}");
  const std::string name = at.filename().string();
  if (!std::regex_match(name, number)) return -1;
  std::error_code failure;
  const std::string folder =
      std::filesystem::canonical(at.has_parent_path() ? at.parent_path() : ".", failure).string();
  std::smatch match;
  if (failure || !std::regex_match(folder, match, descriptorFolder) ||
      std::atol(match[1].str().c_str()) != static_cast<long>(getpid()))
    return -1;
  return std::atoi(name.c_str());
}

// Where a write reaches: the descriptor that the path or a symlink on its way names, or else the last
// target of its chain of symlinks, which need not exist yet.
bool resolveDestination(const std::string &path, std::string &resolved, int &descriptor, int &error) {
  std::filesystem::path at(path);
  for (int step = 0; step < longestSymlinkChain; ++step) {
    descriptor = descriptorNamed(at);
    if (descriptor >= 0) return true;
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

// The mkostemp pattern of the temporary file beside the destination: ".NAME.XXXXXX", NAME cut where a
// character begins so that the whole fits the longest name the folder takes.
std::string temporaryPattern(const std::filesystem::path &destination) {
  const std::filesystem::path folder = destination.has_parent_path() ? destination.parent_path() : ".";
  const long folderLongest = pathconf(folder.c_str(), _PC_NAME_MAX);
  const size_t longest = folderLongest > 0 ? static_cast<size_t>(folderLongest) : NAME_MAX;
  const std::string name = destination.filename().string();
  size_t kept = std::min(name.size(), longest > temporaryNameBytes ? longest - temporaryNameBytes : 0);
  while (kept > 0 && kept < name.size() && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80) --kept;
  return (folder / ("." + name.substr(0, kept) + ".XXXXXX")).string();
}

mode_t newFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  int descriptor = STDOUT_FILENO;
  if (path_ != "-" && !resolveDestination(path_, destination_, descriptor, namingError_)) return;
  if (descriptor < 0) return;
  // A number that velim has taken since it started is not the one the name meant.
  if (StandardDescriptors::closedAtStart(descriptor)) {
    namingError_ = EBADF;
    return;
  }
  named_ = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
  struct stat info;
  if (named_ < 0 || fstat(named_, &info) != 0) {
    namingError_ = errno;
  } else if (S_ISDIR(info.st_mode)) {
    namingError_ = EISDIR;
  }
}

OutputFile::~OutputFile() {
  discard();
  if (named_ >= 0) close(named_);
}

std::string OutputFile::name() const { return path_ == "-" ? "the standard output" : path_; }

bool OutputFile::existingIdentity(FileIdentity &identity) const {
  if (named_ >= 0) return identityOfDescriptor(named_, identity);
  return namingError_ == 0 && identityOf(destination_, identity);
}

bool OutputFile::reachedPlace(FilePlace &place) const {
  return named_ < 0 && namingError_ == 0 && placeOf(destination_, place);
}

bool OutputFile::open() {
  buffer_.reserve(bufferBytes);
  SignalCleanup::install();
  if (namingError_ != 0) return fail(namingError_);
  if (named_ >= 0) {
    std::swap(descriptor_, named_);
    return true;
  }
  struct stat info;
  const bool exists = lstat(destination_.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) {
    descriptor_ = ::open(destination_.c_str(), O_WRONLY | O_CLOEXEC);
    return descriptor_ >= 0 || fail(errno);
  }
  // The rename would replace a file that the user may not write.
  if (exists && access(destination_.c_str(), W_OK) != 0) return fail(errno);
  if (!SignalCleanup::createTemporary(temporaryPattern(destination_), descriptor_, temporary_)) return fail(errno);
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
  const int descriptor = descriptor_;
  descriptor_ = -1;
  if (close(descriptor) != 0) return fail(errno);
  if (temporary_.empty()) return true;
  if (std::rename(temporary_.c_str(), destination_.c_str()) != 0) return fail(errno);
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
  if (descriptor_ >= 0) close(descriptor_);
  descriptor_ = -1;
  if (temporary_.empty()) return;
  unlink(temporary_.c_str());
  temporary_.clear();
  SignalCleanup::forget();
}
