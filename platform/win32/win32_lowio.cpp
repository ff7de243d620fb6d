#include "win32_lowio.h"

#include "Interrupted.h"

#include "win32_error.h"
#include "win32_file.h"
#include "win32_testseams.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

size_t wideLength(const WCHAR *text) {
  size_t n = 0;
  while (text && text[n]) ++n;
  return n;
}

int asciiLower(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

bool isSeparator(WCHAR c) { return c == '\\' || c == '/'; }

// Copies count units of text into out (capacity units, terminator included); false when it does not fit.
bool copyComponent(WCHAR *out, size_t capacity, const WCHAR *text, size_t count) {
  if (!out) return true;
  if (count + 1 > capacity) return false;
  std::memcpy(out, text, count * sizeof(WCHAR));
  out[count] = 0;
  return true;
}

void clearComponent(WCHAR *out, size_t capacity) {
  if (out && capacity > 0) out[0] = 0;
}

// A call that failed with the errno: the runtime's -1, with errno and the last error set for it, as the
// runtime's calls leave both.
int failedCall(int error) {
  SetLastError(win32ErrorOfErrno(error));
  errno = error;
  return -1;
}

// A call on the path that failed with the errno: the errno, with the last error set for it.
errno_t failed(int error, const std::string &path) {
  win32SetErrorFromErrno(error, path);
  return errno = error;
}

}  // namespace

errno_t _wsopen_s(int *fd, const WCHAR *path, int openFlags, int /*shareFlags*/, int permission) {
  if (!fd) return EINVAL;
  *fd = -1;
  std::string native;
  // The mapping sets the last error for a path that has no POSIX form, a null one included.
  if (!win32PosixPath(path, native)) return errno = EINVAL;
  int flags = O_CLOEXEC;
  switch (openFlags & (_O_RDONLY | _O_WRONLY | _O_RDWR)) {
    case _O_WRONLY:
      flags |= O_WRONLY;
      break;
    case _O_RDWR:
      flags |= O_RDWR;
      break;
    default:
      flags |= O_RDONLY;
      break;
  }
  if (openFlags & _O_APPEND) flags |= O_APPEND;
  if (openFlags & _O_CREAT) flags |= O_CREAT;
  if (openFlags & _O_TRUNC) flags |= O_TRUNC;
  if (openFlags & _O_EXCL) flags |= O_EXCL;
  const mode_t mode = (permission & _S_IWRITE) ? 0666 : 0444;
  // A FIFO that no process writes (or reads) would hold the open forever, where a Windows open of a
  // file never waits; opened without waiting, it reads as an empty file. Reads and writes wait again.
  const int opened = Posix::retryInterrupted([&] { return ::open(native.c_str(), flags | O_NONBLOCK, mode); });
  if (opened < 0) return failed(errno, native);
  struct stat info;
  if (Posix::retryInterrupted([&] { return fstat(opened, &info); }) == 0 && S_ISDIR(info.st_mode)) {
    Posix::closeDescriptor(opened);
    return failed(EACCES, native);
  }
  const int status = fcntl(opened, F_GETFL);
  if (status == -1 || fcntl(opened, F_SETFL, status & ~O_NONBLOCK) == -1) {
    const int error = errno;
    Posix::closeDescriptor(opened);
    return failed(error, native);
  }
  *fd = opened;
  return 0;
}

int _read(int fd, void *buffer, unsigned int count) {
  if (win32SeamReadFails != nullptr && win32SeamReadFails()) return failedCall(EIO);
  if (!buffer || count > INT_MAX) return failedCall(EINVAL);
  const ssize_t got = Posix::retryInterrupted([&] { return ::read(fd, buffer, count); });
  return got < 0 ? failedCall(errno) : static_cast<int>(got);
}

int _write(int fd, const void *buffer, unsigned int count) {
  if (!buffer || count > INT_MAX) return failedCall(EINVAL);
  const ssize_t written = Posix::retryInterrupted([&] { return ::write(fd, buffer, count); });
  return written < 0 ? failedCall(errno) : static_cast<int>(written);
}

LONGLONG _lseeki64(int fd, LONGLONG offset, int origin) {
  if ((offset != 0 || origin != SEEK_CUR) && win32SeamSeekMoved != nullptr) win32SeamSeekMoved();
  if (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END) return failedCall(EINVAL);
  const off_t at = ::lseek(fd, offset, origin);
  return at < 0 ? failedCall(errno) : at;
}

LONG _lseek(int fd, LONG offset, int origin) {
  // Only a relative move can land beyond 32 bits; its start is kept to go back to.
  const off_t before = origin == SEEK_SET ? 0 : ::lseek(fd, 0, SEEK_CUR);
  const LONGLONG after = _lseeki64(fd, offset, origin);
  if (after < 0) return -1;
  if (after > INT32_MAX) {
    if (before >= 0) ::lseek(fd, before, SEEK_SET);
    return failedCall(EINVAL);
  }
  return static_cast<LONG>(after);
}

// Linux gives the descriptor up whatever close answers, and an interrupted close counts as done.
int _close(int fd) { return Posix::closeDescriptor(fd) == 0 ? 0 : failedCall(errno); }

int _wremove(const WCHAR *path) {
  std::string native;
  if (!win32PosixPath(path, native)) {
    errno = EINVAL;
    return -1;
  }
  if (Posix::retryInterrupted([&] { return ::unlink(native.c_str()); }) == 0) return 0;
  failed(errno, native);
  return -1;
}

errno_t _wsplitpath_s(const WCHAR *path, WCHAR *drive, size_t driveCount, WCHAR *dir, size_t dirCount, WCHAR *fname,
                      size_t fnameCount, WCHAR *ext, size_t extCount) {
  const auto clearAll = [&] {
    clearComponent(drive, driveCount);
    clearComponent(dir, dirCount);
    clearComponent(fname, fnameCount);
    clearComponent(ext, extCount);
  };
  if (!path || (drive && driveCount == 0) || (dir && dirCount == 0) || (fname && fnameCount == 0) ||
      (ext && extCount == 0)) {
    clearAll();
    return EINVAL;
  }
  const size_t length = wideLength(path);
  size_t nameStart = length;
  while (nameStart > 0 && !isSeparator(path[nameStart - 1])) --nameStart;
  size_t extStart = length;
  for (size_t i = length; i > nameStart; --i) {
    if (path[i - 1] == '.') {
      extStart = i - 1;
      break;
    }
  }
  if (!copyComponent(drive, driveCount, path, 0) || !copyComponent(dir, dirCount, path, nameStart) ||
      !copyComponent(fname, fnameCount, path + nameStart, extStart - nameStart) ||
      !copyComponent(ext, extCount, path + extStart, length - extStart)) {
    clearAll();
    return ERANGE;
  }
  return 0;
}

errno_t _wmakepath_s(WCHAR *path, size_t count, const WCHAR *drive, const WCHAR *dir, const WCHAR *fname,
                     const WCHAR *ext) {
  if (!path || count == 0) return EINVAL;
  std::u16string joined;
  if (drive) joined += drive;
  if (dir && *dir) {
    joined += dir;
    if (!isSeparator(joined.back())) joined += u'/';
  }
  if (fname) joined += fname;
  if (ext && *ext) {
    if (*ext != '.') joined += u'.';
    joined += ext;
  }
  if (joined.size() + 1 > count) {
    path[0] = 0;
    return ERANGE;
  }
  std::memcpy(path, joined.c_str(), (joined.size() + 1) * sizeof(WCHAR));
  return 0;
}

int _mbscmp(const unsigned char *a, const unsigned char *b) {
  return std::strcmp(reinterpret_cast<const char *>(a), reinterpret_cast<const char *>(b));
}

int _strnicmp(const char *a, const char *b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const int ca = asciiLower(static_cast<unsigned char>(a[i]));
    const int cb = asciiLower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca - cb;
    if (ca == 0) return 0;
  }
  return 0;
}

int _stricmp(const char *a, const char *b) { return _strnicmp(a, b, SIZE_MAX); }
