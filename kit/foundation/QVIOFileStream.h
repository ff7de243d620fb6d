// A stream over a C runtime file opened from a kit path, with 64-bit positions; the MrSID readers open
// their files through it. initialize names the file and mode; open and close may then alternate.
#pragma once

#include <cstdio>

#include "QVFilePath.h"
#include "QVIOStreamInf.h"

namespace Quovane {

class QVIOFileStream : public QVIOStreamInf {
 public:
  QVIOFileStream();
  ~QVIOFileStream() override;
  QVIOFileStream(const QVIOFileStream &) = delete;
  QVIOFileStream &operator=(const QVIOFileStream &) = delete;

  bool isAtEnd() override;
  bool isOpen() override;
  QVStatusCode open() override;
  QVStatusCode close() override;
  uint32_t read(void *buffer, uint32_t count) override;
  uint32_t write(const void *data, uint32_t count) override;
  QVStatusCode seek(int64_t offset, QVIOSeekOrigin origin) override;
  int64_t tell() override;
  // A stream on the same file and mode, not opened.
  QVIOStreamInf *clone() override;
  QVStatusCode getErrorStatus() override;
  // "file://" and the path for an absolute path, the path alone otherwise, with forward slashes.
  const char *getStreamId() override;

  // Names the file and the C mode ("rb", "wb", "ab" and the like), closing an open file first. A failed
  // call leaves no file named, so a later open cannot reach the one named before.
  virtual QVStatusCode initialize(const QVFilePath &path, const char *mode);
  // The same with the path as text in the system code page.
  QVStatusCode initialize(const char *path, const char *mode);

  void closeAndReset();
  int setBuffer(char *buffer, int mode, size_t size);
  int error();
  void clearError();

 private:
  // What the C stream did last: a switch between reading and writing needs a positioning call between.
  enum LastAccess : uint32_t { kNoAccess = 1, kReading = 2, kWriting = 3 };

  void switchAccess(LastAccess access);
  // Closes and drops path, mode and identifier.
  void forgetSource();

  FILE *file_ = nullptr;
  uint32_t lastAccess_ = kNoAccess;
  QVFilePath path_;
  char *mode_ = nullptr;
  char *id_ = nullptr;
};

}  // namespace Quovane
