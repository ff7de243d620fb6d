// A file path of the kit: UTF-8 text with `\` joining, and its UTF-16 and ANSI forms, each built once
// on demand under the path's mutex. Also the file-system operations on the file the path names.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "QVFileInfo.h"
#include "QVMutex.h"
#include "QVStatus.h"

namespace Quovane {

class QVIOStreamInf;

class QVFilePath {
 public:
  // Every constructor but the two that take a mutex binds the path to the process-wide path mutex.
  QVFilePath();
  QVFilePath(const QVFilePath &other);
  // Up to three parts in the ANSI code page, joined.
  explicit QVFilePath(const char *first, const char *second = nullptr, const char *third = nullptr);
  // Up to three UTF-16 parts, joined.
  explicit QVFilePath(const char16_t *first, const char16_t *second = nullptr, const char16_t *third = nullptr);
  QVFilePath(const QVFilePath &base, const char *second, const char *third = nullptr);
  QVFilePath(const QVFilePath &base, const char16_t *second, const char16_t *third = nullptr);
  QVFilePath(const QVFilePath &base, const QVFilePath &second, const char *third);
  QVFilePath(const QVFilePath &base, const QVFilePath &second, const char16_t *third);
  QVFilePath(const QVFilePath &base, const QVFilePath &second, const QVFilePath &third);
  // An empty path bound to the given mutex; null makes a path private to one object that never locks.
  explicit QVFilePath(QVMutex *mutex);
  // Paths bound to no mutex, for objects that keep a path of their own: empty, or a copy of other.
  struct Unbound {};
  explicit QVFilePath(Unbound);
  QVFilePath(const QVFilePath &other, Unbound);
  ~QVFilePath();

  // The new text is first, then second joined to it, then third joined to that (third is ignored
  // without second). Joining drops the trailing separators of the text so far and appends `\`.
  // Throws QVUtilException(QV_STATUS_OUT_OF_MEMORY) when the text cannot be allocated; the old text
  // then stays.
  void assign(const char *first, const char *second = nullptr, const char *third = nullptr);
  void assignAnsi(const char *first, const char *second = nullptr, const char *third = nullptr);
  void assignWide(const char16_t *first, const char16_t *second = nullptr, const char16_t *third = nullptr);

  // Copies the text only; a copy that cannot be allocated leaves this path empty.
  QVFilePath &operator=(const QVFilePath &other);
  bool operator==(const QVFilePath &other) const;
  bool operator!=(const QVFilePath &other) const { return !(*this == other); }

  // The UTF-8 text, null for an empty path.
  const char *getUtf8() const { return text_; }
  bool isAbsolute() const;
  QVFilePath getParent() const;
  // Pointers into the text; "" for an empty path.
  const char *getFileName() const;
  const char *getExtension() const;
  void removeExtension();
  // The extension is in the ANSI code page; null appends none after the dot.
  void replaceExtension(const char *extension);

  // The cached forms, null for an empty path. They stay valid until the path changes or goes.
  const char16_t *getWide() const;
  const char *getAnsi() const;

  // File-system operations. A text that is not well-formed UTF-8 (a part given with an unpaired
  // surrogate or with bytes that are not UTF-8 keeps them) names no file: every operation on it fails
  // as for a missing file.
  bool exists() const;
  FILE *openFile(const char *mode) const;
  FILE *reopenFile(const char *mode, FILE *stream) const;
  // 0, or the system's error number (ERROR_NOT_ENOUGH_MEMORY when the path's system form could not be made).
  uint32_t getFileInfo(QVFileInfo &info) const;
  bool isDirectory() const;
  int64_t getFileSize() const;
  uint64_t getAccessTime() const;
  QVStatusCode deleteFile() const;
  QVStatusCode moveFile(const QVFilePath &destination) const;
  QVStatusCode copyFile(const QVFilePath &destination) const;
  QVStatusCode touch() const;
  static void getCurrentDirectory(QVFilePath &out);
  bool isValidPath() const;
  QVStatusCode makeDirectory(bool createParents) const;
  QVStatusCode listDirectory(std::vector<QVFilePath> &files, std::vector<QVFilePath> &directories) const;
  QVStatusCode listFilesRecursive(std::vector<QVFilePath> &files) const;
  QVStatusCode removeDirectory(bool recursive) const;
  // This path names the directory; an empty one means the system's temporary directory.
  QVStatusCode makeTempFile(const char *prefix, QVFilePath &out) const;
  // The world file beside this image opened for reading, owned by the caller; null unless asked for
  // and the file exists and opens.
  QVIOStreamInf *openWorldFile(bool useWorldFile) const;

 private:
  // Installs a new text (owned; empty becomes null) and drops both caches in one critical section.
  void replaceText(char *text);
  bool namesNoFile() const;
  // The UTF-16 form for a system call, or null when the text is empty or names no file, so that a cut
  // conversion never redirects a call to another file.
  const char16_t *getSystemPath() const;
  template <typename Unit>
  Unit *cachedForm(std::atomic<Unit *> &cache, Unit *(*convert)(const char *)) const;

  QVMutex *mutex_;
  char *text_;
  mutable std::atomic<char *> ansi_;
  mutable std::atomic<char16_t *> wide_;
};

}  // namespace Quovane
