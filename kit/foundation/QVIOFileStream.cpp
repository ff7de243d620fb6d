#include "QVIOFileStream.h"

#include <algorithm>
#include <cstring>
#include <new>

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

bool QVIOFileStream::isAtEnd() { return file_ != nullptr && feof(file_) != 0; }

bool QVIOFileStream::isOpen() { return file_ != nullptr; }

QVStatusCode QVIOFileStream::open() {
  if (file_ != nullptr) return QV_STATUS_STREAM_ALREADY_OPEN;
  const char *path = path_.getUtf8();
  if (path == nullptr || *path == '\0' || mode_ == nullptr) return QV_STATUS_STREAM_NO_SOURCE;
  file_ = path_.openFile(mode_);
  if (file_ == nullptr) return QV_STATUS_FAILURE;
  lastAccess_ = kNoAccess;
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIOFileStream::close() {
  if (file_ == nullptr) return QV_STATUS_SUCCESS;
  const int result = fclose(file_);
  file_ = nullptr;
  return result == 0 ? QV_STATUS_SUCCESS : QV_STATUS_FAILURE;
}

uint32_t QVIOFileStream::read(void *buffer, uint32_t count) {
  if (file_ == nullptr) return 0;
  switchAccess(kReading);
  return static_cast<uint32_t>(fread(buffer, 1, count, file_));
}

uint32_t QVIOFileStream::write(const void *data, uint32_t count) {
  if (file_ == nullptr) return 0;
  switchAccess(kWriting);
  return static_cast<uint32_t>(fwrite(data, 1, count, file_));
}

QVStatusCode QVIOFileStream::seek(int64_t offset, QVIOSeekOrigin origin) {
  int whence;
  if (!stdioWhence(origin, whence)) return QV_STATUS_STREAM_BAD_ARGUMENT;
  if (file_ == nullptr || _fseeki64(file_, offset, whence) != 0) return QV_STATUS_FAILURE;
  lastAccess_ = kNoAccess;
  return QV_STATUS_SUCCESS;
}

int64_t QVIOFileStream::tell() { return file_ != nullptr ? _ftelli64(file_) : -1; }

QVIOStreamInf *QVIOFileStream::clone() {
  QVIOFileStream *copy = new (std::nothrow) QVIOFileStream;
  if (copy == nullptr) return nullptr;
  if (copy->initialize(path_, mode_) != QV_STATUS_SUCCESS) {
    delete copy;
    return nullptr;
  }
  return copy;
}

QVStatusCode QVIOFileStream::getErrorStatus() {
  // A closed stream has moved nothing, which must not read as success.
  return file_ != nullptr ? static_cast<QVStatusCode>(ferror(file_)) : QV_STATUS_FAILURE;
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
  if (file_ != nullptr) clearerr(file_);
}

void QVIOFileStream::switchAccess(LastAccess access) {
  // The C library requires a positioning call between a write and a read, in either order.
  if (lastAccess_ != kNoAccess && lastAccess_ != access) _fseeki64(file_, 0, SEEK_CUR);
  lastAccess_ = access;
}

}  // namespace Quovane
