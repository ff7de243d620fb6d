#include "OutputFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>

#include "ErrorText.h"
#include "FileQuestions.h"
#include "FullWrite.h"
#include "InPlaceCopy.h"
#include "Interrupted.h"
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

// The pattern of the temporary file beside the destination: ".NAME.XXXXXX", NAME cut where a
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

// TMPDIR, or null where it is not set (or empty).
const char *temporaryFolderSet() {
  const char *folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : nullptr;
}

// The folder for temporary files, and how the words name it.
std::string temporaryFolder() { return temporaryFolderSet() != nullptr ? temporaryFolderSet() : "/tmp"; }

std::string temporaryFolderWords(const std::string &folder) {
  return temporaryFolderSet() != nullptr ? "TMPDIR's folder " + folder : folder + " (TMPDIR is not set)";
}

// What works where TMPDIR's folder cannot hold the image.
std::string temporaryFolderAdvice(const std::string &name) {
  return "let TMPDIR name another folder, where a file as large as the image can be made, or write with --out - > " +
         name;
}

// A lock that the file system cannot take (NFS without its lock service, many FUSE file systems) keeps
// no velim from writing; the manual says two runs are then not kept apart.
bool lockOrNone(int descriptor) {
  return Posix::retryInterrupted([&] { return flock(descriptor, LOCK_EX); }) == 0 || errno == EOPNOTSUPP ||
         errno == ENOSYS || errno == ENOLCK;
}

// Locks the file opened under the path, and answers whether the path still names it then: a file put
// under the name while the lock was waited for is another one, which the caller opens anew. Open, with
// errno set, when the lock cannot be taken or the name cannot be looked at.
Answer lockedUnderName(int descriptor, const std::string &path) {
  struct stat opened, named;
  if (!lockOrNone(descriptor) || Posix::retryInterrupted([&] { return fstat(descriptor, &opened); }) != 0)
    return Answer::Open;
  if (Posix::retryInterrupted([&] { return lstat(path.c_str(), &named); }) != 0)
    return namesNoFile(errno) ? Answer::No : Answer::Open;
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino ? Answer::Yes : Answer::No;
}

// Syncs the folder's entries to the disk; 0 or the system's error. A file system that syncs no folder
// answers EINVAL, and has nothing more to do; a folder that the user may add to but not read (a drop
// box) cannot be opened to be synced, and its entries are left to the system to write.
int syncFolder(const std::string &folder) {
  const int descriptor =
      Posix::retryInterrupted([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (descriptor < 0) return errno == EACCES ? 0 : errno;
  const int error = Posix::retryInterrupted([&] { return fsync(descriptor); }) == 0 || errno == EINVAL ? 0 : errno;
  Posix::closeDescriptor(descriptor);
  return error;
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
  if (named_ < 0 || Posix::retryInterrupted([&] { return fstat(named_, &info); }) != 0) {
    namingError_ = errno;
  } else if (S_ISDIR(info.st_mode)) {
    namingError_ = EISDIR;
  }
}

OutputFile::~OutputFile() {
  discard();
  if (named_ >= 0) Posix::closeDescriptor(named_);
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
  return openByName();
}

bool OutputFile::openByName() {
  struct stat info;
  if (Posix::retryInterrupted([&] { return lstat(destination_.c_str(), &info); }) != 0) {
    if (namesNoFile(errno)) return openNew();
    reason_ = std::string("whether it exists cannot be told: ") + Posix::errorText(errno);
    return fail(errno);
  }
  if (S_ISREG(info.st_mode)) return openExisting();
  descriptor_ = Posix::retryInterrupted([&] { return ::open(destination_.c_str(), O_WRONLY | O_CLOEXEC); });
  mode_ = Mode::Through;
  return descriptor_ >= 0 || fail(errno);
}

// A new file is made as the shell's > makes one: its mode is 0666 less the umask, or what the folder's
// default access control list gives.
bool OutputFile::openNew() {
  if (!createTemporary(0666)) {
    const int error = errno;
    if (!namesNoFile(error))
      reason_ = "no new file may be made in its folder " + folderOf(destination_) + ": " + Posix::errorText(error);
    return fail(error);
  }
  mode_ = Mode::Renamed;
  return true;
}

// The file is opened to be written before anything is decoded, so that one that may not be written is
// refused at once, and so that the file written in place is the one the checks saw.
bool OutputFile::openExisting() {
  target_ = Posix::retryInterrupted(
      [&] { return ::open(destination_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
  struct stat file;
  if (target_ < 0 || Posix::retryInterrupted([&] { return fstat(target_, &file); }) != 0) return fail(errno);
  if (!S_ISREG(file.st_mode)) {
    // It became another kind of file since it was looked at: written directly, as such a file is.
    std::swap(descriptor_, target_);
    mode_ = Mode::Through;
    return fcntl(descriptor_, F_SETFL, fcntl(descriptor_, F_GETFL) & ~O_NONBLOCK) == 0 || fail(errno);
  }
  // Taken before the file is looked at, so that what decides how it is written stays true until then.
  const Answer locked = lockedUnderName(target_, destination_);
  if (locked == Answer::Open) return fail(errno);
  if (locked == Answer::No) {
    Posix::closeDescriptor(target_);
    target_ = -1;
    return openByName();
  }
  if (renameKeeps(target_, destination_) && createTemporary(0600)) {
    if (temporaryTakesPlaceOf(target_)) {
      Posix::closeDescriptor(target_);
      target_ = -1;
      mode_ = Mode::Renamed;
      return true;
    }
    if (!removeTemporary()) {
      reason_ = leftBehind_;
      return fail(EIO);
    }
  }
  return openUnnamed();
}

// The image waits in a file without a name in OUT's folder or, where that folder takes no new file, in
// the folder for temporary files.
bool OutputFile::openUnnamed() {
  const std::string folders[] = {folderOf(destination_), temporaryFolder()};
  int errors[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    if ((descriptor_ = createUnnamedFile(folders[i], temporary_)) >= 0) {
      temporaryFolder_ = folders[i];
      inTemporaryFolder_ = i == 1;
      mode_ = Mode::InPlace;
      return true;
    }
    errors[i] = errno;
  }
  reason_ = "no temporary file may be made in its folder " + folders[0] + " (" + Posix::errorText(errors[0]) +
            ") nor in " + temporaryFolderWords(folders[1]) + " (" + Posix::errorText(errors[1]) + "); " +
            temporaryFolderAdvice(path_);
  return fail(errors[1]);
}

bool OutputFile::createTemporary(mode_t mode) {
  temporaryFolder_ = folderOf(destination_);
  inTemporaryFolder_ = false;
  return SignalCleanup::createTemporary(temporaryPattern(destination_), mode, descriptor_, temporary_);
}

bool OutputFile::temporaryTakesPlaceOf(int file) {
  struct stat wanted, made;
  if (Posix::retryInterrupted([&] { return fstat(file, &wanted); }) != 0 ||
      Posix::retryInterrupted([&] { return fstat(descriptor_, &made); }) != 0)
    return false;
  // The group is given first: a change of group may clear the set-group-ID bit that the mode then sets.
  if (made.st_gid != wanted.st_gid &&
      Posix::retryInterrupted([&] { return fchown(descriptor_, static_cast<uid_t>(-1), wanted.st_gid); }) != 0)
    return false;
  if (Posix::retryInterrupted([&] { return fchmod(descriptor_, wanted.st_mode & 07777); }) != 0) return false;
  const ssize_t attributes = Posix::retryInterrupted([&] { return flistxattr(descriptor_, nullptr, 0); });
  return attributes == 0 || (attributes < 0 && errno == ENOTSUP);
}

bool OutputFile::write(const void *data, size_t size) {
  if (failed() || descriptor_ < 0) return false;
  const char *bytes = static_cast<const char *>(data);
  buffer_.insert(buffer_.end(), bytes, bytes + size);
  return buffer_.size() < bufferBytes || flush();
}

bool OutputFile::flush() {
  size_t written = 0;
  const int error = Posix::writeFully(descriptor_, buffer_.data(), buffer_.size(), -1, written);
  buffer_.clear();
  if (error == 0) return true;
  // Beside OUT, the temporary file is on OUT's own file system, and its failure is OUT's.
  return inTemporaryFolder_ ? failTemporary(error, "cannot take the image") : fail(error);
}

bool OutputFile::commit() {
  if (failed() || descriptor_ < 0 || !flush()) return false;
  if (mode_ == Mode::InPlace) return writeInPlace();
  if (mode_ == Mode::Renamed) return renameOver();
  const int descriptor = descriptor_;
  descriptor_ = -1;
  return Posix::closeDescriptor(descriptor) == 0 || fail(errno);
}

// The temporary file reaches the disk before it takes the path, so that a machine that stops leaves the
// old file or the new one there, never an empty one.
bool OutputFile::renameOver() {
  if (Posix::retryInterrupted([&] { return fsync(descriptor_); }) != 0)
    return failTemporary(errno, "cannot be synced to the disk");
  // Asked again now, the read having taken a while: a file there may have been given a second name, be
  // mounted over, or be new.
  for (Answer locked = Answer::No; locked != Answer::Yes;) {
    struct stat now;
    if (Posix::retryInterrupted([&] { return lstat(destination_.c_str(), &now); }) != 0) {
      if (namesNoFile(errno)) break;
      reason_ = std::string("whether it exists cannot be told: ") + Posix::errorText(errno);
      return fail(errno);
    }
    if (!S_ISREG(now.st_mode)) {
      reason_ = "it is no regular file any more, and is left as it is";
      return fail(EEXIST);
    }
    target_ = Posix::retryInterrupted(
        [&] { return ::open(destination_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
    if (target_ < 0) return fail(errno);
    locked = lockedUnderName(target_, destination_);
    if (locked == Answer::Open) return fail(errno);
    if (locked == Answer::Yes && (!renameKeeps(target_, destination_) || !temporaryTakesPlaceOf(target_)))
      return writeInPlace();
    Posix::closeDescriptor(target_);
    target_ = -1;
  }
  // Named before OUT gets the image: memory that ran out after it would fail a read that wrote OUT.
  const std::string folder = folderOf(destination_);
  const int descriptor = descriptor_;
  descriptor_ = -1;
  if (Posix::closeDescriptor(descriptor) != 0) return failTemporary(errno, "cannot be closed");
  if (Posix::retryInterrupted([&] { return std::rename(temporary_.c_str(), destination_.c_str()); }) != 0)
    return fail(errno);
  temporary_.clear();
  SignalCleanup::forget();
  if (const int error = syncFolder(folder)) {
    reason_ =
        std::string("it holds the new image, but its folder cannot be synced to the disk: ") + Posix::errorText(error);
    return fail(error);
  }
  return true;
}

// The whole image lies in the temporary file: only now is the file written over.
bool OutputFile::writeInPlace() {
  const off_t size = lseek(descriptor_, 0, SEEK_CUR);
  if (size < 0) return fail(errno);
  InPlaceCopy copy = copyInPlace(descriptor_, target_, size, buffer_);
  const int target = target_;
  target_ = -1;
  // Closing the file ends the lock, once every byte is written and synced.
  if (Posix::closeDescriptor(target) != 0 && copy.error == 0) {
    const int error = errno;
    reason_ = std::string("it holds the new image, but it cannot be closed: ") + Posix::errorText(error);
    return fail(error);
  }
  if (copy.error != 0) {
    const std::string error = Posix::errorText(copy.error);
    switch (copy.left) {
      case InPlaceCopy::Left::OldBytes:
        break;
      case InPlaceCopy::Left::InPart:
        reason_ = error + "; it now holds the new image only in part";
        break;
      case InPlaceCopy::Left::ImageAndOldEnd:
        reason_ = error + "; it now holds the new image followed by the end of its old bytes";
        break;
      case InPlaceCopy::Left::Image:
        reason_ = "it holds the new image, but it cannot be synced to the disk: " + error;
        break;
    }
    return fail(copy.error);
  }
  if (!discard()) {
    reason_ = "it holds the new image, but " + leftBehind_;
    return false;
  }
  return true;
}

bool OutputFile::failTemporary(int error, const std::string &what) {
  reason_ = "its temporary file in " +
            (inTemporaryFolder_ ? temporaryFolderWords(temporaryFolder_) : "its folder " + temporaryFolder_) + " " +
            what + ": " + Posix::errorText(error) + (inTemporaryFolder_ ? "; " + temporaryFolderAdvice(path_) : "");
  return fail(error);
}

bool OutputFile::fail(int error) {
  if (reason_.empty()) reason_ = Posix::errorText(error);
  if (!discard()) reason_ += "; " + leftBehind_;
  return false;
}

std::string OutputFile::abandon() { return discard() ? std::string() : "cannot write " + name() + ": " + leftBehind_; }

bool OutputFile::discard() {
  // A file only read from, or one given up, has nothing a failed close could lose.
  for (int *descriptor : {&descriptor_, &target_}) {
    if (*descriptor >= 0) Posix::closeDescriptor(*descriptor);
    *descriptor = -1;
  }
  return removeTemporary();
}

bool OutputFile::removeTemporary() {
  if (temporary_.empty()) return true;
  if (descriptor_ >= 0) Posix::closeDescriptor(descriptor_);
  descriptor_ = -1;
  const bool removed = Posix::retryInterrupted([&] { return unlink(temporary_.c_str()); }) == 0 || errno == ENOENT;
  if (!removed)
    leftBehind_ =
        "its temporary file " + temporary_ + " cannot be removed (" + Posix::errorText(errno) + "): remove it";
  else
    SignalCleanup::forget();
  temporary_.clear();
  return removed;
}
