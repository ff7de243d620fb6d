// The file-system operations of QVFilePath. Every call goes through the wide system calls: this
// platform is of the NT family, where the narrow forms are never chosen.
#include <cstdlib>
#include <new>
#include <string>

#include "QVFilePath.h"
#include "QVUnicode.h"
#include "win32layer.h"

namespace Quovane {

namespace {

// The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
uint64_t combined(DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; }

uint64_t secondsOf(const FILETIME &time) {
  return fileTimeToSeconds(combined(time.dwHighDateTime, time.dwLowDateTime));
}

// The runtime's wide calls take the mode as wide text; at most limit characters are passed.
std::u16string wideMode(const char *mode, size_t limit) {
  std::u16string wide;
  // Going through unsigned char keeps a byte above 127 from being sign-extended into another
  // character.
  for (size_t i = 0; i < limit && mode[i] != '\0'; ++i) wide += static_cast<unsigned char>(mode[i]);
  return wide;
}

bool isForbiddenInPath(char16_t c) {
  return c < 31 || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' || c == u'|';
}

// Matches exactly "." and ".."; a name such as ".x" or "..x" is an ordinary entry.
bool isDotEntry(const char16_t *name) { return name[0] == u'.' && (name[1] == 0 || (name[1] == u'.' && name[2] == 0)); }

}  // namespace

// An empty path is not counted here, so callers that must tell it from an ill-formed one test
// text_ themselves.
bool QVFilePath::namesNoFile() const { return text_ != nullptr && !isWellFormedUtf8(text_); }

const char16_t *QVFilePath::getSystemPath() const { return namesNoFile() ? nullptr : getWide(); }

bool QVFilePath::exists() const { return GetFileAttributesW(getSystemPath()) != INVALID_FILE_ATTRIBUTES; }

FILE *QVFilePath::openFile(const char *mode) const {
  if (mode == nullptr) return nullptr;
  const char16_t *path = getSystemPath();
  return path != nullptr ? _wfopen(path, wideMode(mode, 10).c_str()) : nullptr;
}

FILE *QVFilePath::reopenFile(const char *mode, FILE *stream) const {
  if (mode == nullptr) return nullptr;
  const char16_t *path = getSystemPath();
  return path != nullptr ? _wfreopen(path, wideMode(mode, 3).c_str(), stream) : nullptr;
}

uint32_t QVFilePath::getFileInfo(QVFileInfo &info) const {
  // Tested first because getSystemPath answers null both for an ill-formed text and for a failed
  // conversion, and the two need different error numbers.
  if (namesNoFile()) return ERROR_FILE_NOT_FOUND;
  const char16_t *path = getSystemPath();
  // A well-formed text without its system form is one whose conversion ran out of memory.
  if (path == nullptr && text_ != nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return GetLastError();
  // The fields are filled only after the call succeeded; on an error info keeps what it held.
  info.size = combined(data.nFileSizeHigh, data.nFileSizeLow);
  info.lastAccessTime = secondsOf(data.ftLastAccessTime);
  info.lastWriteTime = secondsOf(data.ftLastWriteTime);
  info.creationTime = secondsOf(data.ftCreationTime);
  info.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 1 : 0;
  return 0;
}

bool QVFilePath::isDirectory() const {
  QVFileInfo info;
  // The && matters: info is uninitialised until getFileInfo answers 0.
  return getFileInfo(info) == 0 && info.isDirectory == 1;
}

int64_t QVFilePath::getFileSize() const {
  QVFileInfo info;
  // Failure is -1 because 0 is the size of an empty file.
  return getFileInfo(info) == 0 ? static_cast<int64_t>(info.size) : -1;
}

uint64_t QVFilePath::getAccessTime() const {
  QVFileInfo info;
  // 0 stands for failure and also for a time at or before 1970; getFileInfo tells them apart.
  return getFileInfo(info) == 0 ? info.lastAccessTime : 0;
}

QVStatusCode QVFilePath::deleteFile() const {
  return DeleteFileW(getSystemPath()) ? QV_STATUS_SUCCESS : QV_STATUS_FILE_DELETE_FAILED;
}

QVStatusCode QVFilePath::moveFile(const QVFilePath &destination) const {
  // One replacing move, so that a move that fails never costs the destination.
  return MoveFileExW(getSystemPath(), destination.getSystemPath(), MOVEFILE_REPLACE_EXISTING)
             ? QV_STATUS_SUCCESS
             : QV_STATUS_FILE_MOVE_FAILED;
}

QVStatusCode QVFilePath::copyFile(const QVFilePath &destination) const {
  if (!exists()) return QV_STATUS_FAILURE;
  // FALSE lets the copy overwrite a destination that exists.
  return CopyFileW(getSystemPath(), destination.getSystemPath(), FALSE) ? QV_STATUS_SUCCESS : QV_STATUS_FAILURE;
}

QVStatusCode QVFilePath::touch() const {
  // Append mode creates a missing file and leaves the contents of an existing one alone.
  FILE *stream = openFile("a+b");
  if (stream == nullptr) return QV_STATUS_FAILURE;
  std::fclose(stream);
  return QV_STATUS_SUCCESS;
}

void QVFilePath::getCurrentDirectory(QVFilePath &out) {
  char16_t buffer[MAX_PATH];
  const DWORD length = GetCurrentDirectoryW(MAX_PATH, buffer);
  // A length of MAX_PATH or more is the size needed, with no usable text in the buffer. Here and
  // on failure out keeps its old path.
  if (length == 0 || length >= MAX_PATH) return;
  out.assignWide(buffer);
}

bool QVFilePath::isValidPath() const {
  const char16_t *path = getSystemPath();
  if (path == nullptr) return false;
  // Longer paths than the system's check buffer holds are refused rather than cut.
  const size_t checkUnits = 520;
  const size_t length = std::char_traits<char16_t>::length(path);
  if (length >= checkUnits) return false;
  for (size_t i = 0; i < length; ++i) {
    // A colon is accepted at index 1 alone, where a drive letter precedes it: "C:\a" passes,
    // "ab:c" does not.
    if (isForbiddenInPath(path[i]) || (path[i] == u':' && i != 1)) return false;
  }
  // Room for a letter, the colon and the NUL.
  char16_t drive[3];
  if (_wsplitpath_s(path, drive, 3, nullptr, 0, nullptr, 0, nullptr, 0) != 0) return false;
  // Without a drive, as in a relative path, there is nothing further to look up.
  if (drive[0] == 0) return true;
  // The drive is refused only when the system reports its path as not found; another error still
  // counts as valid.
  return GetFileAttributesW(drive) != INVALID_FILE_ATTRIBUTES || GetLastError() != ERROR_PATH_NOT_FOUND;
}

// Works from the outermost folder inwards. For "a\b\c" the calls climb through "a\b" and "a" to
// ".", stop at the first directory that exists, and create the missing ones on the way back.
QVStatusCode QVFilePath::makeDirectory(bool createParents) const {
  if (!isValidPath()) return QV_STATUS_MKDIR_FAILED;
  if (isDirectory()) return QV_STATUS_SUCCESS;
  if (createParents) {
    const QVFilePath parent = getParent();
    // A root or "." is its own parent, and without this test the recursion would not end there.
    if (parent != *this) {
      const QVStatusCode status = parent.makeDirectory(true);
      if (status != QV_STATUS_SUCCESS) return status;
    }
  }
  return CreateDirectoryW(getSystemPath(), nullptr) ? QV_STATUS_SUCCESS : QV_STATUS_MKDIR_FAILED;
}

QVStatusCode QVFilePath::listDirectory(std::vector<QVFilePath> &files, std::vector<QVFilePath> &directories) const {
  if (!isDirectory()) return QV_STATUS_DIR_LIST_FAILED;
  // The pattern is this folder joined with "*", so the search returns its entries and not the
  // folder itself.
  const QVFilePath pattern(*this, "*");
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(pattern.getSystemPath(), &found);
  if (search == INVALID_HANDLE_VALUE) return QV_STATUS_DIR_LIST_FAILED;
  do {
    // A link is listed as a file, so no walk over the tree ever follows one out of it.
    const bool isDirectory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                             (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    if (isDirectory) {
      // Skipping "." and ".." keeps the recursive callers from descending into the same folder or
      // its parent for ever. Entries are appended as full paths, and the vectors are not cleared
      // first.
      if (!isDotEntry(found.cFileName)) directories.emplace_back(*this, found.cFileName);
    } else {
      files.emplace_back(*this, found.cFileName);
    }
  } while (FindNextFileW(search, &found));
  // A folder that could not be read to its end is no listing.
  const bool whole = GetLastError() == ERROR_NO_MORE_FILES;
  // Closed only after GetLastError was read, since this call may change the error number.
  FindClose(search);
  return whole ? QV_STATUS_SUCCESS : QV_STATUS_DIR_LIST_FAILED;
}

QVStatusCode QVFilePath::listFilesRecursive(std::vector<QVFilePath> &files) const {
  std::vector<QVFilePath> directories;
  // Appends this folder's files before those of its subfolders. The first failure ends the walk,
  // and files then holds what was found up to there.
  QVStatusCode status = listDirectory(files, directories);
  for (size_t i = 0; status == QV_STATUS_SUCCESS && i < directories.size(); ++i) {
    status = directories[i].listFilesRecursive(files);
  }
  return status;
}

QVStatusCode QVFilePath::removeDirectory(bool recursive) const {
  // A failed lookup returns a value with all bits set, so a missing path also counts as a link
  // here; the listing is skipped and RemoveDirectoryW decides the result.
  const bool isLink = (GetFileAttributesW(getSystemPath()) & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  // A link is removed itself, without touching the contents of the folder it leads to.
  if (recursive && !isLink) {
    std::vector<QVFilePath> files, directories;
    QVStatusCode status = listDirectory(files, directories);
    for (size_t i = 0; status == QV_STATUS_SUCCESS && i < directories.size(); ++i) {
      // Subfolders go first, then files, then this folder, because RemoveDirectoryW takes an empty
      // folder only. A failure stops the work, and what was deleted before it stays deleted.
      status = directories[i].removeDirectory(true);
    }
    for (size_t i = 0; status == QV_STATUS_SUCCESS && i < files.size(); ++i) status = files[i].deleteFile();
    if (status != QV_STATUS_SUCCESS) return status;
  }
  return RemoveDirectoryW(getSystemPath()) ? QV_STATUS_SUCCESS : QV_STATUS_FILE_DELETE_FAILED;
}

QVStatusCode QVFilePath::makeTempFile(const char *prefix, QVFilePath &out) const {
  std::string prefixCopy;
  std::string directory;
  // The string copies may throw when memory runs out; this turns that into a status.
  try {
    prefixCopy = prefix != nullptr ? prefix : "qvi";
    const char *ansi = getAnsi();
    if (ansi != nullptr) {
      directory = ansi;
    } else if (const char *tmpdir = std::getenv("TMPDIR")) {
      directory = tmpdir;
    } else if (const char *temp = std::getenv("TEMP")) {
      directory = temp;
    } else {
      directory = "/tmp";
    }
  } catch (const std::bad_alloc &) {
    return QV_STATUS_OUT_OF_MEMORY;
  }
  // The ANSI form of a directory that names no file is cut, and would name another directory.
  if (namesNoFile() || !QVFilePath(directory.c_str()).isDirectory()) directory = ".";
  char name[MAX_PATH];
  // With 0 as its number the call picks an unused name and creates the file, which reserves the
  // name.
  if (GetTempFileNameA(directory.c_str(), prefixCopy.c_str(), 0, name) == 0) return QV_STATUS_TEMP_NAME_FAILED;
  // The name comes back in the ANSI code page, which is what this constructor expects.
  const QVFilePath made(name);
  FILE *stream = made.openFile("a+b");
  if (stream == nullptr) return QV_STATUS_FAILURE;
  std::fclose(stream);
  // Set only once the file has been opened, so the earlier failures leave out unchanged.
  out = made;
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
