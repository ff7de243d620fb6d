/*
 * Carries out Win32 file, directory and search calls, and the runtime's wide stream opens, with
 * POSIX calls. A path first goes through win32PosixPath, which makes it UTF-8 with forward
 * slashes; the POSIX call then runs, mostly under Posix::retryInterrupted, and a failure becomes
 * the last error, through win32SetErrorFromErrno where the path helps to choose the code. A folder
 * search is a DirectorySearch in the handle table: FindFirstFileW creates it, FindNextFileW
 * advances it and FindClose ends it. Since errno carries the cause between these steps, it has to
 * be read before another call can change it.
 */
#include "win32_file.h"

#include "Interrupted.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "win32_error.h"
#include "win32_testseams.h"
#include "win32_text.h"

namespace {

// 100-nanosecond steps between 1601-01-01 and 1970-01-01.
const uint64_t unixEpochAsFileTime = 116444736000000000ULL;

FILETIME fileTimeOf(const timespec &time) {
  // A time before 1970 becomes 0. One second and 500 nanoseconds after the epoch give
  // 116444736000000000 + 10000000 + 5 steps, which are then split into two 32-bit halves.
  const uint64_t steps = time.tv_sec < 0 ? 0
                                         : unixEpochAsFileTime + static_cast<uint64_t>(time.tv_sec) * 10000000ULL +
                                               static_cast<uint64_t>(time.tv_nsec) / 100;
  return FILETIME{static_cast<DWORD>(steps), static_cast<DWORD>(steps >> 32)};
}

bool isDriveQualified(LPCWSTR path) {
  const WCHAR letter = path[0];
  // path[1] is read only after path[0] proved to be a letter, so an empty path is not read past
  // its terminator. The path must not be null.
  return ((letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z')) && path[1] == u':';
}

// Gives "a" for "a/b", "/" for "/a" and "." for "a". A trailing slash counts as a separator, so
// "a/" gives "a"; FindFirstFileW relies on that.
std::string parentOf(const std::string &path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

DWORD attributesOf(const struct stat &status, bool isLink) {
  DWORD attributes = S_ISDIR(status.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
  // Read-only is judged by the owner's write bit alone, not by whether this process may write:
  // mode 0444 sets it, mode 0644 does not.
  if ((status.st_mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  if (isLink) attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  // FILE_ATTRIBUTE_NORMAL stands for the absence of the other attributes, so it is never combined
  // with them.
  return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

// stat of a mapped path with the link flag; false with the last error set.
bool statPath(LPCWSTR path, std::string &posixPath, struct stat &status, bool &isLink) {
  if (!win32PosixPath(path, posixPath)) return false;
  struct stat linkStatus;
  // lstat shows whether the path itself is a link; only then does stat fill status from the
  // target. A link whose target is missing therefore fails here with ENOENT.
  if (Posix::retryInterrupted([&] { return lstat(posixPath.c_str(), &linkStatus); }) != 0 ||
      (S_ISLNK(linkStatus.st_mode) && Posix::retryInterrupted([&] { return stat(posixPath.c_str(), &status); }) != 0)) {
    win32SetErrorFromErrno(errno, posixPath);
    return false;
  }
  isLink = S_ISLNK(linkStatus.st_mode);
  if (!isLink) status = linkStatus;
  return true;
}

void fillTimesAndSize(const struct stat &status, FILETIME &creation, FILETIME &access, FILETIME &write, DWORD &sizeHigh,
                      DWORD &sizeLow) {
  // POSIX keeps no creation time in stat; the last status change is the nearest it has.
  creation = fileTimeOf(status.st_ctim);
  access = fileTimeOf(status.st_atim);
  write = fileTimeOf(status.st_mtim);
  // A directory reports size 0, whatever stat says. A file size is split in halves: 0x100000002
  // gives a high part of 1 and a low part of 2.
  const uint64_t size = S_ISDIR(status.st_mode) ? 0 : static_cast<uint64_t>(status.st_size);
  sizeHigh = static_cast<DWORD>(size >> 32);
  sizeLow = static_cast<DWORD>(size);
}

// The answer of a POSIX call that returns 0 on success, with the last error set from errno otherwise.
BOOL posixResult(int result, const std::string &posixPath) {
  if (result == 0) return TRUE;
  win32SetErrorFromErrno(errno, posixPath);
  return FALSE;
}

bool mappedPaths(LPCWSTR first, std::string &firstPath, LPCWSTR second, std::string &secondPath) {
  // The second path is not mapped when the first fails, so the last error is the one for the
  // first.
  return win32PosixPath(first, firstPath) && win32PosixPath(second, secondPath);
}

// Writes all of data, retrying interrupted and partial writes.
bool writeAll(int descriptor, const char *data, size_t size) {
  while (size > 0) {
    const ssize_t written = Posix::retryInterrupted([&] { return write(descriptor, data, size); });
    if (written < 0) return false;
    // After a partial write the loop goes on with the rest: 4096 of 65536 bytes written leaves
    // 61440 to write from the advanced pointer.
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// On false, errno is that of the read or write that failed, and the caller must take it before it
// closes anything.
bool copyContents(int source, int target) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = Posix::retryInterrupted([&] { return read(source, buffer, sizeof buffer); });
    if (got < 0) return false;
    if (got == 0) return true;
    if (!writeAll(target, buffer, static_cast<size_t>(got))) return false;
  }
}

// Owns the open directory stream, which the destructor closes when the handle is closed. The
// position in the listing lives in that stream, so each call of next goes on where the last one
// stopped.
class DirectorySearch : public Win32Object {
 public:
  DirectorySearch(DIR *directory, std::string folder, std::string pattern)
      : directory_(directory), folder_(std::move(folder)), pattern_(std::move(pattern)) {}
  ~DirectorySearch() override { closedir(directory_); }

  // The next entry that matches and can be named in UTF-16 within MAX_PATH; false at the end, with
  // errno 0, or when the folder or an entry cannot be read, with errno set.
  bool next(WIN32_FIND_DATAW &found) {
    for (;;) {
      // The seam is defined only in programs that link the test hooks, hence the null test. It
      // runs once per turn of the loop, so skipped entries and the end of the folder count as
      // reads too.
      if (win32SeamListingFails != nullptr && win32SeamListingFails()) {
        errno = EIO;
        return false;
      }
      // readdir answers null both at the end and on failure, and only errno tells them apart. It
      // is cleared on every turn because a skipped entry may have left a value such as ENOENT.
      errno = 0;
      const dirent *entry = readdir(directory_);
      if (entry == nullptr) return false;
      // Without flags, * also matches a leading dot, so ".", ".." and hidden names are reported.
      if (fnmatch(pattern_.c_str(), entry->d_name, 0) != 0) continue;
      std::u16string name;
      // A name of MAX_PATH units would leave no room for the terminator that is copied with it
      // below.
      if (!win32Utf8ToWide(entry->d_name, name) || name.size() >= MAX_PATH) continue;
      struct stat status;
      const std::string entryPath = folder_ + "/" + entry->d_name;
      // lstat describes the entry itself, so a link has its own times and size, and one with a
      // missing target is still listed.
      if (Posix::retryInterrupted([&] { return lstat(entryPath.c_str(), &status); }) != 0) {
        // An entry removed since the folder was read is no longer in it.
        if (errno == ENOENT) continue;
        return false;
      }
      const bool isLink = S_ISLNK(status.st_mode);
      found.dwFileAttributes = isLink ? FILE_ATTRIBUTE_REPARSE_POINT : attributesOf(status, false);
      fillTimesAndSize(status, found.ftCreationTime, found.ftLastAccessTime, found.ftLastWriteTime, found.nFileSizeHigh,
                       found.nFileSizeLow);
      std::memcpy(found.cFileName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
      return true;
    }
  }

 private:
  DIR *directory_;
  std::string folder_;
  std::string pattern_;
};

}  // namespace

bool win32PosixPath(LPCWSTR path, std::string &out) {
  if (path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (isDriveQualified(path) || path[0] == 0) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  if (!win32WideToUtf8(path, out)) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  // Replacing single bytes is sound in UTF-8, where every byte of a multi-byte character is 0x80
  // or above and cannot equal a backslash.
  for (char &c : out) {
    if (c == '\\') c = '/';
  }
  return true;
}

// ENOENT does not say which part of the path is missing, so the parent is looked up. For "x/y.txt"
// the answer is ERROR_FILE_NOT_FOUND when x is a folder, and ERROR_PATH_NOT_FOUND otherwise.
void win32SetErrorFromErrno(int error, const std::string &posixPath) {
  if (error != ENOENT) {
    SetLastError(win32ErrorOfErrno(error));
    return;
  }
  // The caller may still look at errno.
  const int callersErrno = errno;
  struct stat status;
  const bool folderExists = Posix::retryInterrupted([&] { return stat(parentOf(posixPath).c_str(), &status); }) == 0 &&
                            S_ISDIR(status.st_mode);
  SetLastError(folderExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
  errno = callersErrno;
}

DWORD GetFileAttributesW(LPCWSTR path) {
  std::string posixPath;
  struct stat status;
  bool isLink;
  if (!statPath(path, posixPath, status, isLink)) return INVALID_FILE_ATTRIBUTES;
  return attributesOf(status, isLink);
}

BOOL GetFileAttributesExW(LPCWSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID information) {
  if (level != GetFileExInfoStandard || information == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string posixPath;
  struct stat status;
  bool isLink;
  if (!statPath(path, posixPath, status, isLink)) return FALSE;
  WIN32_FILE_ATTRIBUTE_DATA &data = *static_cast<WIN32_FILE_ATTRIBUTE_DATA *>(information);
  data.dwFileAttributes = attributesOf(status, isLink);
  fillTimesAndSize(status, data.ftCreationTime, data.ftLastAccessTime, data.ftLastWriteTime, data.nFileSizeHigh,
                   data.nFileSizeLow);
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR path) {
  std::string posixPath;
  if (!win32PosixPath(path, posixPath)) return FALSE;
  struct stat status;
  // A directory is refused before unlink, so the error does not depend on the errno that unlink
  // gives for one. lstat lets a link to a directory pass and be deleted as a link. If lstat fails,
  // unlink reports the cause.
  if (Posix::retryInterrupted([&] { return lstat(posixPath.c_str(), &status); }) == 0 && S_ISDIR(status.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return posixResult(Posix::retryInterrupted([&] { return unlink(posixPath.c_str()); }), posixPath);
}

BOOL MoveFileExW(LPCWSTR existing, LPCWSTR destination, DWORD flags) {
  std::string from, to;
  if (!mappedPaths(existing, from, destination, to)) return FALSE;
  struct stat status;
  // The source is checked first so that its absence is reported for its own path; a failure of
  // rename below is judged by the destination's path.
  if (!posixResult(Posix::retryInterrupted([&] { return lstat(from.c_str(), &status); }), from)) return FALSE;
  // lstat makes a link with a missing target count as an existing destination.
  if ((flags & MOVEFILE_REPLACE_EXISTING) == 0 &&
      Posix::retryInterrupted([&] { return lstat(to.c_str(), &status); }) == 0) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  return posixResult(Posix::retryInterrupted([&] { return rename(from.c_str(), to.c_str()); }), to);
}

BOOL CopyFileW(LPCWSTR existing, LPCWSTR destination, BOOL failIfExists) {
  std::string from, to;
  if (!mappedPaths(existing, from, destination, to)) return FALSE;
  const int source = Posix::retryInterrupted([&] { return open(from.c_str(), O_RDONLY | O_CLOEXEC); });
  if (source < 0) {
    win32SetErrorFromErrno(errno, from);
    return FALSE;
  }
  struct stat sourceStatus, targetStatus;
  BOOL copied = FALSE;
  // open with O_RDONLY succeeds on a directory, so it has to be turned away here.
  if (Posix::retryInterrupted([&] { return fstat(source, &sourceStatus); }) != 0 || S_ISDIR(sourceStatus.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
  } else if (Posix::retryInterrupted([&] { return stat(to.c_str(), &targetStatus); }) == 0 &&
             targetStatus.st_dev == sourceStatus.st_dev && targetStatus.st_ino == sourceStatus.st_ino) {
    // Truncating the target would destroy the source.
    SetLastError(ERROR_SHARING_VIOLATION);
  } else {
    // With failIfExists, O_EXCL makes the open fail with EEXIST if anything has that name; without
    // it, O_TRUNC empties an existing file.
    const int createFlags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
    const int target =
        Posix::retryInterrupted([&] { return open(to.c_str(), createFlags, sourceStatus.st_mode & 0777); });
    if (target < 0) {
      if (errno == EEXIST) {
        SetLastError(ERROR_FILE_EXISTS);
      } else {
        win32SetErrorFromErrno(errno, to);
      }
    } else {
      // The cause is the first call that failed: a read of the source, a write or the close of the target.
      int error = copyContents(source, target) ? 0 : errno;
      // The target is closed even after a failed copy. Its result matters because a file system
      // may report a failed write only at the close.
      if (Posix::closeDescriptor(target) != 0 && error == 0) error = errno;
      copied = error == 0 ? TRUE : FALSE;
      if (!copied) SetLastError(win32ErrorOfErrno(error));
    }
  }
  Posix::closeDescriptor(source);
  return copied;
}

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
  std::string posixPath;
  if (!win32PosixPath(path, posixPath)) return FALSE;
  // The process's umask reduces the mode 0777. An existing name gives EEXIST, which becomes
  // ERROR_ALREADY_EXISTS.
  return posixResult(Posix::retryInterrupted([&] { return mkdir(posixPath.c_str(), 0777); }), posixPath);
}

BOOL RemoveDirectoryW(LPCWSTR path) {
  std::string posixPath;
  if (!win32PosixPath(path, posixPath)) return FALSE;
  while (posixPath.size() > 1 && posixPath.back() == '/') posixPath.pop_back();
  struct stat linkStatus, status;
  // rmdir refuses a symbolic link, so a link to a directory goes to unlink instead. Trailing
  // slashes had to be removed first, since lstat follows a link written with one. A link to a file
  // still goes to rmdir and fails there.
  const bool isDirectoryLink = Posix::retryInterrupted([&] { return lstat(posixPath.c_str(), &linkStatus); }) == 0 &&
                               S_ISLNK(linkStatus.st_mode) &&
                               Posix::retryInterrupted([&] { return stat(posixPath.c_str(), &status); }) == 0 &&
                               S_ISDIR(status.st_mode);
  return posixResult(isDirectoryLink ? Posix::retryInterrupted([&] { return unlink(posixPath.c_str()); })
                                     : Posix::retryInterrupted([&] { return rmdir(posixPath.c_str()); }),
                     posixPath);
}

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW found) {
  std::string posixPattern;
  if (!win32PosixPath(pattern, posixPattern)) return INVALID_HANDLE_VALUE;
  const size_t slash = posixPattern.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : posixPattern.substr(0, slash);
  std::string name = slash == std::string::npos ? posixPattern : posixPattern.substr(slash + 1);
  // On Windows "*.*" matches every name, while fnmatch would demand a dot.
  if (name == "*.*") name = "*";
  DIR *directory = opendir(folder.c_str());
  if (directory == nullptr) {
    // The added slash makes the folder itself the parent that is looked up, so a missing folder
    // gives ERROR_PATH_NOT_FOUND rather than ERROR_FILE_NOT_FOUND.
    win32SetErrorFromErrno(errno, folder + "/");
    return INVALID_HANDLE_VALUE;
  }
  DirectorySearch *search = new DirectorySearch(directory, std::move(folder), std::move(name));
  if (!search->next(*found)) {
    // Deleting the search closes the directory, which may change errno, so the cause is saved
    // first. 0 means that the listing ended without a match.
    const int error = errno;
    delete search;
    SetLastError(error != 0 ? win32ErrorOfErrno(error) : ERROR_FILE_NOT_FOUND);
    errno = error;
    return INVALID_HANDLE_VALUE;
  }
  return win32AddObject(search);
}

BOOL FindNextFileW(HANDLE search, LPWIN32_FIND_DATAW found) {
  // The cast gives null for a stale handle and also for a live one that names another kind of
  // object.
  DirectorySearch *object = dynamic_cast<DirectorySearch *>(win32FindObject(search));
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!object->next(*found)) {
    // next leaves errno at 0 when the listing is exhausted, which is the only case that gives
    // ERROR_NO_MORE_FILES.
    SetLastError(errno != 0 ? win32ErrorOfErrno(errno) : ERROR_NO_MORE_FILES);
    return FALSE;
  }
  return TRUE;
}

BOOL FindClose(HANDLE search) {
  // CloseHandle would close any live object, so the kind is checked first.
  if (dynamic_cast<DirectorySearch *>(win32FindObject(search)) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return CloseHandle(search);
}

UINT GetTempFileNameA(LPCSTR directory, LPCSTR prefix, UINT unique, LPSTR out) {
  if (directory == nullptr || prefix == nullptr || out == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string folder(directory);
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  // Directory "/tmp/" with prefix "abcd" gives the stem "/tmp\abc". The caller gets this form
  // back, while the file is created under the mapped form with a forward slash.
  const std::string stem = folder + "\\" + std::string(prefix).substr(0, 3);
  std::u16string wideStem;
  std::string posixStem;
  if (!win32Utf8ToWide(stem.c_str(), wideStem) || !win32PosixPath(wideStem.c_str(), posixStem)) return 0;
  // A generated number has at most four hex digits, so with ".TMP" the suffix takes up to 8
  // characters; the comparison also keeps room for the terminator.
  if (stem.size() + 8 >= MAX_PATH) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return 0;
  }
  // Successive calls start from different numbers, so names are rarely tried twice.
  static std::atomic<unsigned> next(static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(time(nullptr)));
  const unsigned first = unique != 0 ? unique : next.fetch_add(1);
  for (unsigned attempt = 0; attempt < 0x10000; ++attempt) {
    // Generated numbers run from 1 to 0xFFFF, never 0, which means failure to the caller: 0xFFFE
    // gives 0xFFFF and 0xFFFF gives 1. The 0x10000 turns are enough to try them all.
    const unsigned number = unique != 0 ? unique : (first + attempt) % 0xFFFF + 1;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%X.TMP", number);
    // A number chosen by the caller only forms the name: no file is created or looked for, and the
    // first turn returns.
    if (unique == 0) {
      const std::string posixName = posixStem + suffix;
      const int descriptor = Posix::retryInterrupted(
          [&] { return open(posixName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); });
      if (descriptor < 0) {
        // O_EXCL makes the open fail when the name is taken, so two callers cannot get the same
        // file; the next number is tried.
        if (errno == EEXIST) continue;
        win32SetErrorFromErrno(errno, posixName);
        return 0;
      }
      Posix::closeDescriptor(descriptor);
    }
    std::snprintf(out, MAX_PATH, "%s%s", stem.c_str(), suffix);
    return number;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer) {
  std::string folder(4096, '\0');
  // ERANGE means that the buffer is too short, so it doubles, from 4096 to 8192 and on; another
  // error ends the call.
  while (getcwd(&folder[0], folder.size()) == nullptr) {
    if (errno != ERANGE) {
      win32SetErrorFromErrno(errno, ".");
      return 0;
    }
    folder.resize(folder.size() * 2);
  }
  folder.resize(std::strlen(folder.c_str()));
  std::u16string wide;
  if (!win32Utf8ToWide(folder.c_str(), wide)) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  // For "/tmp", a size of 5 is enough and the answer is 4; a size of 4 leaves the buffer untouched
  // and answers 5.
  if (buffer == nullptr || wide.size() + 1 > size) return static_cast<DWORD>(wide.size() + 1);
  std::memcpy(buffer, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
  return static_cast<DWORD>(wide.size());
}

namespace {

// The runtime's mode letters that POSIX streams know; 't' (text) and the Windows-only flags go.
bool posixMode(LPCWSTR mode, std::string &out) {
  if (mode == nullptr) return false;
  out.clear();
  for (; *mode != 0; ++mode) {
    // "rt" becomes "r" and "rbN" becomes "rb". The order of the letters is not checked here.
    if (*mode == u'r' || *mode == u'w' || *mode == u'a' || *mode == u'+' || *mode == u'b' || *mode == u'x') {
      out += static_cast<char>(*mode);
    }
  }
  return !out.empty();
}

// Maps path and mode, then opens; a null path (a reopen that changes only the mode) passes as null. A
// failure leaves its errno and the last error for it.
template <typename Open>
FILE *openStream(LPCWSTR path, LPCWSTR mode, Open open) {
  std::string posixPath, narrowMode;
  if (!posixMode(mode, narrowMode)) {
    errno = EINVAL;
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (path != nullptr && !win32PosixPath(path, posixPath)) {
    // errno is set here for the C caller, while the last error stays as win32PosixPath set it.
    errno = ENOENT;
    return nullptr;
  }
  FILE *stream = open(path != nullptr ? posixPath.c_str() : nullptr, narrowMode.c_str());
  if (stream == nullptr) win32SetErrorFromErrno(errno, posixPath);
  return stream;
}

}  // namespace

// Opened again when a signal interrupts the open. A reopen is not: the C library has closed the stream
// by the time it fails.
FILE *_wfopen(LPCWSTR path, LPCWSTR mode) {
  return openStream(path, mode, [](const char *posixPath, const char *posixMode) {
    FILE *stream = nullptr;
    // The retry helper works on integer results, so a null stream is turned into -1 with errno
    // left by fopen; stream holds the outcome of the last attempt.
    Posix::retryInterrupted([&] {
      stream = std::fopen(posixPath, posixMode);
      return stream != nullptr ? 0 : -1;
    });
    return stream;
  });
}

FILE *_wfreopen(LPCWSTR path, LPCWSTR mode, FILE *stream) {
  return openStream(path, mode, [stream](const char *posixPath, const char *posixMode) {
    return std::freopen(posixPath, posixMode, stream);
  });
}
