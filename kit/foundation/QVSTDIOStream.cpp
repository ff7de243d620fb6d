/*
 * Adapts a borrowed FILE pointer to the stream interface. Call setFile first: without a file,
 * reads and writes transfer 0 bytes and the other operations report failure or do nothing.
 * Position, end-of-file and error flags live in the FILE itself, so streams sharing it share them.
 */
#include "QVSTDIOStream.h"

#include <cstdint>

#include "QVIOStdioWhence.h"

namespace Quovane {

bool QVSTDIOStream::isAtEnd() { return file_ != nullptr && feof(file_) != 0; }

bool QVSTDIOStream::isOpen() { return file_ != nullptr; }

QVStatusCode QVSTDIOStream::open() { return file_ != nullptr ? QV_STATUS_SUCCESS : QV_STATUS_FAILURE; }

// Leaves the FILE set and open, so isOpen still answers true afterwards.
QVStatusCode QVSTDIOStream::close() { return QV_STATUS_SUCCESS; }

uint32_t QVSTDIOStream::read(void *buffer, uint32_t count) {
  // A short count means end of file or an error; isAtEnd and error tell which.
  return file_ != nullptr ? static_cast<uint32_t>(fread(buffer, 1, count, file_)) : 0;
}

uint32_t QVSTDIOStream::write(const void *data, uint32_t count) {
  return file_ != nullptr ? static_cast<uint32_t>(fwrite(data, 1, count, file_)) : 0;
}

QVStatusCode QVSTDIOStream::seek(int64_t offset, QVIOSeekOrigin origin) {
  int whence;
  if (!stdioWhence(origin, whence)) return QV_STATUS_FAILURE;
  // Where long has 32 bits, the cast below would cut off a larger offset.
  if (file_ == nullptr || offset < INT32_MIN || offset > INT32_MAX) return QV_STATUS_FAILURE;
  return fseek(file_, static_cast<long>(offset), whence) == 0 ? QV_STATUS_SUCCESS : QV_STATUS_FAILURE;
}

int64_t QVSTDIOStream::tell() {
  if (file_ == nullptr) return -1;
  const long position = ftell(file_);
  // The 32-bit call of the system this stream was made for cannot report more.
  return position > INT32_MAX ? -1 : position;
}

QVIOStreamInf *QVSTDIOStream::clone() {
  if (file_ == nullptr) return nullptr;
  QVSTDIOStream *copy = new QVSTDIOStream;
  // The copy uses the same FILE, so a seek through one stream moves the other.
  copy->setFile(file_);
  return copy;
}

QVStatusCode QVSTDIOStream::getErrorStatus() {
  return file_ != nullptr ? static_cast<QVStatusCode>(ferror(file_)) : QV_STATUS_FAILURE;
}

const char *QVSTDIOStream::getStreamId() { return "qv_stdiostream:"; }

QVStatusCode QVSTDIOStream::setFile(FILE *file) {
  // Null is stored too, which detaches the stream although the answer is a failure.
  file_ = file;
  return file != nullptr ? QV_STATUS_SUCCESS : QV_STATUS_FAILURE;
}

int QVSTDIOStream::flush() { return file_ != nullptr ? fflush(file_) : EOF; }

int QVSTDIOStream::error() { return file_ != nullptr ? ferror(file_) : 1; }

void QVSTDIOStream::clearError() {
  if (file_ != nullptr) clearerr(file_);
}

}  // namespace Quovane
