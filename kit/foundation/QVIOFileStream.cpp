#include "QVIOFileStream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "Interrupted.h"
#include "QVIOStdioWhence.h"
#include "QVUtilException.h"
#include "win32layer.h"

namespace Quovane {

namespace {

// A new copy of the texts joined, or null when it cannot be allocated.
char *joinTexts(const char *first, const char *second) {
  const size_t firstLength = strlen(first);
  const size_t secondLength = strlen(second);
  char *text = new (std::nothrow) char[firstLength + secondLength + 1];
  if (text == nullptr) return nullptr;
  memcpy(text, first, firstLength);
  memcpy(text + firstLength, second, secondLength + 1);
  return text;
}

}  // namespace

QVIOFileStream::QVIOFileStream() : path_(QVFilePath::Unbound{}) {}

QVIOFileStream::~QVIOFileStream() { closeAndReset(); }

bool QVIOFileStream::isAtEnd() { return file_ != nullptr && atEnd_; }

bool QVIOFileStream::isOpen() { return file_ != nullptr; }

QVStatusCode QVIOFileStream::open() {
  if (file_ != nullptr) return QV_STATUS_STREAM_ALREADY_OPEN;
  const char *path = path_.getUtf8();
  if (path == nullptr || *path == '\0' || mode_ == nullptr) return QV_STATUS_STREAM_NO_SOURCE;
  // The path's system form is made on first use, and the C library allocates the stream: either may
  // find no memory, which a file that cannot be opened is not.
  errno = 0;
  file_ = path_.openFile(mode_);
  if (file_ == nullptr) return errno == ENOMEM ? QV_STATUS_OUT_OF_MEMORY : QV_STATUS_FAILURE;
  lastAccess_ = kNoAccess;
  // Every read of a stream that only reads goes through the window, so a buffer of the C stream's own
  // would only split the window's fills in two calls.
  if (mode_[0] == 'r' && strchr(mode_, '+') == nullptr) setvbuf(file_, nullptr, _IONBF, 0);
  appending_ = strchr(mode_, 'a') != nullptr;
  // Where an appending stream starts is the C library's to say.
  position_ = filePosition_ = appending_ ? kUnknown : 0;
  windowFilled_ = 0;
  atEnd_ = false;
  reached_ = 0;
  failure_ = QV_STATUS_SUCCESS;
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIOFileStream::close() {
  if (file_ == nullptr) return QV_STATUS_SUCCESS;
  const int result = fclose(file_);
  file_ = nullptr;
  // The C library lets the stream go whatever fclose answers; an interrupted close counts as done, as
  // for a descriptor.
  if (result == 0 || errno == EINTR) return QV_STATUS_SUCCESS;
  SetLastError(win32ErrorOfErrno(errno));
  return QV_STATUS_FAILURE;
}

uint32_t QVIOFileStream::read(void *buffer, uint32_t count) {
  failure_ = QV_STATUS_SUCCESS;
  if (file_ == nullptr || count == 0 || position() < 0) return 0;
  uint8_t *out = static_cast<uint8_t *>(buffer);
  uint32_t copied = readWindow(out, count);
  if (copied < count) {
    const uint32_t wanted = count - copied;
    if (wanted < kReadAhead && !window_) window_.reset(new (std::nothrow) uint8_t[kReadAhead]);
    if (wanted >= kReadAhead || !window_) {
      copied += readFile(out + copied, wanted);
    } else {
      const int64_t start = position_;
      windowFilled_ = readFile(window_.get(), kReadAhead);
      windowStart_ = position_ = start;
      copied += readWindow(out + copied, wanted);
    }
  }
  // Only a read that comes back short has met the end, however far the window reached.
  if (copied < count && feof(file_) != 0) atEnd_ = true;
  return copied;
}

uint32_t QVIOFileStream::write(const void *data, uint32_t count) {
  failure_ = QV_STATUS_SUCCESS;
  if (file_ == nullptr) return 0;
  // The bytes written may lie in the window.
  windowFilled_ = 0;
  // Writing after a read takes a positioning call, which clears the end mark, and no write sets it.
  atEnd_ = false;
  if (!placeFile(kWriting)) return 0;
  const uint32_t written = static_cast<uint32_t>(fwrite(data, 1, count, file_));
  if (written == count && !appending_ && position_ != kUnknown) {
    position_ = filePosition_ = position_ + written;
    noteReached();
  } else {
    position_ = filePosition_ = kUnknown;
  }
  return written;
}

QVStatusCode QVIOFileStream::seek(int64_t offset, QVIOSeekOrigin origin) {
  int whence;
  if (!stdioWhence(origin, whence)) return QV_STATUS_STREAM_BAD_ARGUMENT;
  if (file_ == nullptr) return QV_STATUS_FAILURE;
  failure_ = QV_STATUS_SUCCESS;
  if (origin == QV_SEEK_FROM_END) {
    // Only the C stream knows where the file ends now.
    if (!seekFile(offset, SEEK_END)) return QV_STATUS_FAILURE;
    position_ = filePosition_ = kUnknown;
    atEnd_ = false;
    return QV_STATUS_SUCCESS;
  }
  const int64_t base = origin == QV_SEEK_FROM_START ? 0 : position();
  int64_t target;
  if (base < 0 || __builtin_add_overflow(base, offset, &target) || target < 0) {
    failure_ = QV_STATUS_FAILURE;
    return QV_STATUS_FAILURE;
  }
  // A position past what the file has reached may be one the file system refuses (ext4 refuses 2^44 and
  // more), which only the seek itself tells. A seek also clears the C stream's end mark, so that a read
  // there asks the file again.
  if ((target > reached_ || feof(file_) != 0) && !seekFile(target, SEEK_SET)) return QV_STATUS_FAILURE;
  position_ = target;
  atEnd_ = false;
  return QV_STATUS_SUCCESS;
}

int64_t QVIOFileStream::tell() { return file_ != nullptr ? position() : -1; }

QVIOStreamInf *QVIOFileStream::clone() {
  std::unique_ptr<QVIOFileStream> copy(new QVIOFileStream);
  const QVStatusCode status = copy->initialize(path_, mode_);
  if (status == QV_STATUS_OUT_OF_MEMORY) throw std::bad_alloc();
  return status == QV_STATUS_SUCCESS ? copy.release() : nullptr;
}

QVStatusCode QVIOFileStream::getErrorStatus() {
  // A closed stream has moved nothing, which must not read as success.
  if (file_ == nullptr) return QV_STATUS_FAILURE;
  return failure_ != QV_STATUS_SUCCESS ? failure_ : static_cast<QVStatusCode>(ferror(file_));
}

int64_t QVIOFileStream::skipHole(int64_t position) {
#ifdef SEEK_DATA
  // Bytes written through the C stream may not have reached the file yet, so only a stream that reads
  // alone asks. The query moves the descriptor's offset, which the C stream relies on: it is put back.
  if (file_ == nullptr || position < 0 || mode_[0] != 'r' || strchr(mode_, '+') != nullptr) return position;
  const int descriptor = fileno(file_);
  const off_t offset = lseek(descriptor, 0, SEEK_CUR);
  if (offset < 0) return position;
  off_t data = lseek(descriptor, off_t(position), SEEK_DATA);
  // No data from there on: the hole runs to the end.
  if (data < 0 && errno == ENXIO) data = lseek(descriptor, 0, SEEK_END);
  if (lseek(descriptor, offset, SEEK_SET) != offset) failure_ = QV_STATUS_FAILURE;
  return data > position ? int64_t(data) : position;
#else
  return position;
#endif
}

const char *QVIOFileStream::getStreamId() {
  if (id_ != nullptr) return id_;
  const char *path = path_.getUtf8();
  return path != nullptr ? path : "";
}

QVStatusCode QVIOFileStream::initialize(const QVFilePath &path, const char *mode) {
  forgetSource();
  const char *text = path.getUtf8();
  if (text == nullptr || *text == '\0' || mode == nullptr) return QV_STATUS_STREAM_BAD_ARGUMENT;
  path_ = path;
  mode_ = joinTexts(mode, "");
  id_ = joinTexts(path.isAbsolute() ? "file://" : "", text);
  if (path_.getUtf8() == nullptr || mode_ == nullptr || id_ == nullptr) {
    forgetSource();
    return QV_STATUS_OUT_OF_MEMORY;
  }
  std::replace(id_, id_ + strlen(id_), '\\', '/');
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIOFileStream::initialize(const char *path, const char *mode) {
  if (path == nullptr || mode == nullptr) {
    forgetSource();
    return QV_STATUS_STREAM_BAD_ARGUMENT;
  }
  try {
    return initialize(QVFilePath(path), mode);
  } catch (const QVUtilException &failure) {
    forgetSource();
    return failure.getStatus();
  }
}

void QVIOFileStream::closeAndReset() {
  close();
  delete[] mode_;
  mode_ = nullptr;
  delete[] id_;
  id_ = nullptr;
}

void QVIOFileStream::forgetSource() {
  closeAndReset();
  path_ = QVFilePath(QVFilePath::Unbound{});
}

int QVIOFileStream::setBuffer(char *buffer, int mode, size_t size) {
  return file_ != nullptr ? setvbuf(file_, buffer, mode, size) : EOF;
}

int QVIOFileStream::error() { return file_ != nullptr ? ferror(file_) : 1; }

void QVIOFileStream::clearError() {
  if (file_ == nullptr) return;
  clearerr(file_);
  atEnd_ = false;
  failure_ = QV_STATUS_SUCCESS;
}

int64_t QVIOFileStream::position() {
  if (position_ == kUnknown) {
    const int64_t at = _ftelli64(file_);
    if (at < 0) {
      failure_ = QV_STATUS_FAILURE;
      return kUnknown;
    }
    position_ = filePosition_ = at;
    noteReached();
  }
  return position_;
}

bool QVIOFileStream::placeFile(LastAccess access) {
  // The C library requires a positioning call between a write and a read, in either order.
  const bool switching = lastAccess_ != kNoAccess && lastAccess_ != access;
  if (position_ == kUnknown) {
    if (switching && !seekFile(0, SEEK_CUR)) return false;
  } else if (switching || filePosition_ != position_) {
    if (!seekFile(position_, SEEK_SET)) return false;
  }
  lastAccess_ = access;
  return true;
}

bool QVIOFileStream::seekFile(int64_t target, int whence) {
  if (_fseeki64(file_, target, whence) != 0) {
    failure_ = QV_STATUS_FAILURE;
    return false;
  }
  lastAccess_ = kNoAccess;
  if (whence == SEEK_SET) {
    filePosition_ = target;
    noteReached();
  }
  return true;
}

uint32_t QVIOFileStream::readFile(uint8_t *out, uint32_t count) {
  // The end mark holds until a seek, as the C library's buffered streams keep it, also on an unbuffered
  // C stream, which would ask the file again.
  if (feof(file_) != 0 || !placeFile(kReading)) return 0;
  uint32_t got = 0;
  // A read that a signal interrupts has failed nothing: the rest is asked for again, once the C
  // stream's error mark that the interruption left is cleared.
  const int answer = Posix::retryInterrupted([&] {
    got += static_cast<uint32_t>(fread(out + got, 1, count - got, file_));
    if (got == count || ferror(file_) == 0) return 0;
    if (errno == EINTR) clearerr(file_);
    return -1;
  });
  // A failure of the file rather than its end: the caller's status says only that the read came short.
  if (answer != 0) SetLastError(win32ErrorOfErrno(errno));
  position_ = filePosition_ = position_ + got;
  noteReached();
  return got;
}

uint32_t QVIOFileStream::readWindow(uint8_t *out, uint32_t count) {
  if (position_ < windowStart_ || position_ - windowStart_ >= windowFilled_) return 0;
  const uint32_t offset = static_cast<uint32_t>(position_ - windowStart_);
  const uint32_t copied = std::min(count, windowFilled_ - offset);
  memcpy(out, window_.get() + offset, copied);
  position_ += copied;
  return copied;
}

}  // namespace Quovane
