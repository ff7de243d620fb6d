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

#include "InPlaceCopy.h"
#include "RenameCheck.h"
#include "SignalCleanup.h"
#include "StandardDescriptors.h"
#include "UnnamedFile.h"

namespace {

const size_t bufferBytes = 1 << 20;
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

std::string folderOf(const std::string &path) {
  const std::filesystem::path file(path);
  return file.has_parent_path() ? file.parent_path().string() : ".";
}

mode_t newFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  int descriptor = STDOUT_FILENO;
  // Where a write reaches: the descriptor that the path or a symlink on its way names, or else the last
  // target of its chain of symlinks, which need not exist yet.
  if (path_ != "-") {
    const auto namesDescriptor = [&](const std::filesystem::path &at) {
      return (descriptor = descriptorNamed(at)) >= 0;
    };
    if (!followLinks(path_, destination_, namingError_, namesDescriptor)) return;
  }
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
  if (target_ >= 0) return identityOfDescriptor(target_, identity);
  return namingError_ == 0 && identityOf(destination_, identity);
}

bool OutputFile::reachedPlace(FilePlace &place) const {
  return named_ < 0 && namingError_ == 0 && placeOf(destination_, place);
}

std::vector<int> OutputFile::descriptors() const {
  std::vector<int> held;
  for (const int descriptor : {named_, descriptor_, target_})
    if (descriptor >= 0) held.push_back(descriptor);
  return held;
}

bool OutputFile::open() {
  buffer_.reserve(bufferBytes);
  SignalCleanup::install();
  if (namingError_ != 0) return fail(namingError_);
  if (named_ >= 0) {
    std::swap(descriptor_, named_);
    mode_ = Mode::Through;
    return true;
  }
  struct stat info;
  if (lstat(destination_.c_str(), &info) != 0) return openNew();
  if (S_ISREG(info.st_mode)) return openExisting();
  descriptor_ = ::open(destination_.c_str(), O_WRONLY | O_CLOEXEC);
  mode_ = Mode::Through;
  return descriptor_ >= 0 || fail(errno);
}

bool OutputFile::openNew() {
  if (!createTemporary()) {
    const int error = errno;
    if (error == EACCES || error == EPERM)
      reason_ = "no new file may be made in its folder " + folderOf(destination_) + ": " + std::strerror(error);
    return fail(error);
  }
  mode_ = Mode::Renamed;
  return fchmod(descriptor_, newFileMode()) == 0 || fail(errno);
}

// The file is opened to be written before anything is decoded, so that one that may not be written is
// refused at once, and so that the file written in place is the one the checks saw.
bool OutputFile::openExisting() {
  target_ = ::open(destination_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat file;
  if (target_ < 0 || fstat(target_, &file) != 0) return fail(errno);
  if (!S_ISREG(file.st_mode)) {
    // It became another kind of file since it was looked at: written directly, as such a file is.
    std::swap(descriptor_, target_);
    mode_ = Mode::Through;
    return fcntl(descriptor_, F_SETFL, fcntl(descriptor_, F_GETFL) & ~O_NONBLOCK) == 0 || fail(errno);
  }
  if (renameKeeps(target_, destination_) && createTemporary()) {
    struct stat made;
    // The new file takes the group of the old one where the user may give it.
    if (fstat(descriptor_, &made) == 0 && (made.st_gid == file.st_gid || fchown(descriptor_, -1, file.st_gid) == 0)) {
      close(target_);
      target_ = -1;
      mode_ = Mode::Renamed;
      return fchmod(descriptor_, file.st_mode & 07777) == 0 || fail(errno);
    }
    removeTemporary();
  }
  // Where the file's folder takes no new file, the image waits in the folder for temporary files.
  const char *temporaryFolder = std::getenv("TMPDIR");
  const std::string folders[] = {folderOf(destination_),
                                 temporaryFolder != nullptr && *temporaryFolder != '\0' ? temporaryFolder : "/tmp"};
  for (const std::string &folder : folders)
    if ((descriptor_ = createUnnamedFile(folder)) >= 0) break;
  if (descriptor_ < 0) {
    const int error = errno;
    reason_ = "no temporary file may be made in its folder " + folders[0] + " nor in " + folders[1] + ": " +
              std::strerror(error);
    return fail(error);
  }
  mode_ = Mode::InPlace;
  return true;
}

bool OutputFile::createTemporary() {
  return SignalCleanup::createTemporary(temporaryPattern(destination_), descriptor_, temporary_);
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
  if (mode_ == Mode::InPlace) return writeInPlace();
  const int descriptor = descriptor_;
  descriptor_ = -1;
  if (close(descriptor) != 0) return fail(errno);
  if (mode_ == Mode::Through) return true;
  if (std::rename(temporary_.c_str(), destination_.c_str()) != 0) return fail(errno);
  temporary_.clear();
  SignalCleanup::forget();
  return true;
}

// The whole image lies in the temporary file: only now is the file written over.
bool OutputFile::writeInPlace() {
  const off_t size = lseek(descriptor_, 0, SEEK_CUR);
  if (size < 0) return fail(errno);
  InPlaceCopy copy = copyInPlace(descriptor_, target_, size, buffer_);
  const int target = target_;
  target_ = -1;
  if (close(target) != 0 && copy.error == 0) copy.error = errno;
  if (copy.error != 0) {
    reason_ = std::strerror(copy.error);
    if (copy.touched) reason_ += "; it now holds the new image only in part";
    return fail(copy.error);
  }
  close(descriptor_);
  descriptor_ = -1;
  return true;
}

bool OutputFile::fail(int error) {
  if (reason_.empty()) reason_ = std::strerror(error);
  discard();
  return false;
}

void OutputFile::discard() {
  for (int *descriptor : {&descriptor_, &target_}) {
    if (*descriptor >= 0) close(*descriptor);
    *descriptor = -1;
  }
  removeTemporary();
}

void OutputFile::removeTemporary() {
  if (temporary_.empty()) return;
  if (descriptor_ >= 0) close(descriptor_);
  descriptor_ = -1;
  unlink(temporary_.c_str());
  temporary_.clear();
  SignalCleanup::forget();
}
