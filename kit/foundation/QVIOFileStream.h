// A stream over a C runtime file opened from a kit path, with 64-bit positions; the MrSID readers open
// their files through it. initialize names the file and mode; open and close may then alternate.
// Reads are served from a read-ahead window of the file, and a seek within what the file has been seen
// to reach only notes the new position: the C stream is moved when a read or write needs it somewhere
// else, so that the many small reads and seeks of an index scan cost no system call each. A seek further
// on is made at once, so that the file system's refusal is the seek's answer. A seek, read or write
// whose positioning fails keeps that as the stream's own status until the next of them, and
// getErrorStatus answers it before the C stream's error indicator. A read that a signal interrupts is
// made again; a read, positioning or close that the file fails leaves its cause in the thread's last
// error, as the platform's file calls do, for the codec to tell its host.
#pragma once

#include <algorithm>
#include <cstdio>
#include <memory>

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
  // Asks the file system, for a stream that only reads.
  int64_t skipHole(int64_t position) override;

  // Names the file and the C mode ("rb", "wb", "ab" and the like), closing an open file first. A failed
  // call leaves no file named, so a later open cannot reach the one named before.
  virtual QVStatusCode initialize(const QVFilePath &path, const char *mode);
  // The same with the path as text in the system code page.
  QVStatusCode initialize(const char *path, const char *mode);

  void closeAndReset();
  int setBuffer(char *buffer, int mode, size_t size);
  int error();
  // Clears the C stream's error and end marks and the stream's own status.
  void clearError();

  // The bytes one fill of the read-ahead window asks of the file; a read at least this long goes
  // straight into the caller's memory.
  static constexpr uint32_t kReadAhead = 64 * 1024;

 private:
  // What the C stream did last: a switch between reading and writing needs a positioning call between.
  enum LastAccess : uint32_t { kNoAccess = 1, kReading = 2, kWriting = 3 };
  // A position that only the C stream knows (after a write in append mode or a failed one).
  static constexpr int64_t kUnknown = -1;

  // The caller's position, asking the C stream when it is unknown; negative when that fails.
  int64_t position();
  // Moves the C stream to the caller's position for the access, unless it stands there already and the
  // access needs no positioning call; false, with the failure kept, when the seek fails.
  bool placeFile(LastAccess access);
  // Moves the C stream to the target now; false, with the failure kept, when that is refused.
  bool seekFile(int64_t target, int whence);
  // The C stream stands at a position it took: the file reaches that far.
  void noteReached() { reached_ = std::max(reached_, filePosition_); }
  // Up to count bytes at the caller's position from the C stream; the caller's position moves on by them.
  uint32_t readFile(uint8_t *out, uint32_t count);
  // Copies what the window holds at the caller's position, up to count bytes, and moves past them.
  uint32_t readWindow(uint8_t *out, uint32_t count);
  // Closes and drops path, mode and identifier.
  void forgetSource();

  FILE *file_ = nullptr;
  uint32_t lastAccess_ = kNoAccess;
  QVFilePath path_;
  char *mode_ = nullptr;
  char *id_ = nullptr;
  // The mode writes at the end of the file wherever the stream stands.
  bool appending_ = false;
  // window_[0, windowFilled_) holds the file's bytes from windowStart_ on; allocated at the first read.
  std::unique_ptr<uint8_t[]> window_;
  uint32_t windowFilled_ = 0;
  int64_t windowStart_ = 0;
  // Where the caller stands, and where the C stream does.
  int64_t position_ = 0;
  int64_t filePosition_ = 0;
  // A read came back short at the end of the file; a seek clears it.
  bool atEnd_ = false;
  // The furthest position the C stream has stood at: seeks up to it cannot be refused.
  int64_t reached_ = 0;
  // The failed positioning of the last seek, read or write, or a failed position query since.
  QVStatusCode failure_ = QV_STATUS_SUCCESS;
};

}  // namespace Quovane
