/*
 * Copies, compares, measures, prints and clones streams through the QVIOStreamInf interface, and
 * makes file and memory streams that are already open. Copying reads a chunk from the source and
 * hands it to writeChunk, which keeps writing until the chunk is gone or the destination gives up.
 * The copy functions start where both streams stand and leave them where the work ended, while
 * comparing, sizing and saving note the position, seek away and put it back. The functions keep no
 * state between calls. Streams returned here belong to the caller, and closeAndDelete ends their
 * life.
 */
#include "QVIOStreamUtils.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "win32layer.h"

namespace Quovane {
namespace QVIOStreamUtils {

namespace {

// As long as QVIOFileStream::kReadAhead, so a file stream with nothing left in its window reads a
// full chunk straight into the caller's memory.
constexpr uint32_t kChunkSize = 65536;
// The C library's error numbers for an interrupted call and for a resource that is busy for now.
constexpr QVStatusCode kInterrupted = 4;
constexpr QVStatusCode kTryAgain = 11;
// Writes in a row that move nothing while the destination still asks for a retry.
constexpr int kIdleRetries = 16;
// Formatted texts must fit, with their terminator and one spare byte, in the largest output buffer.
constexpr int64_t kLargestFormatBuffer = 33554432;

// A short transfer is a failure even where the stream reports no error.
QVStatusCode failureOf(QVIOStreamInf &stream) {
  const QVStatusCode status = stream.getErrorStatus();
  return status != QV_STATUS_SUCCESS ? status : QV_STATUS_FAILURE;
}

// Writes the whole chunk, resuming after the bytes already taken when a write comes up short.
QVStatusCode writeChunk(QVIOStreamInf &destination, const uint8_t *data, uint32_t count) {
  int idle = 0;
  for (uint32_t done = 0; done < count;) {
    const uint32_t moved = destination.write(data + done, count - done);
    done += moved;
    if (done == count) break;
    const QVStatusCode status = destination.getErrorStatus();
    // Only the two passing conditions are worth another write. A short write whose status reads
    // success still ends as a failure, or lost bytes would pass unnoticed.
    if (status != kInterrupted && status != kTryAgain) return status != QV_STATUS_SUCCESS ? status : QV_STATUS_FAILURE;
    // Progress starts the count afresh, so a slow destination may take many short writes; the 17th
    // write in a row that moves nothing gives up.
    idle = moved > 0 ? 0 : idle + 1;
    if (idle > kIdleRetries) return QV_STATUS_FAILURE;
  }
  return QV_STATUS_SUCCESS;
}

template <typename Path>
QVIOFileStream *openInitialized(const Path &path, const char *mode, QVStatusCode &status) {
  // The pointer owns the stream until both steps succeed, so a failed initialize or open deletes
  // it.
  std::unique_ptr<QVIOFileStream> stream(new QVIOFileStream);
  status = stream->initialize(path, mode);
  if (status == QV_STATUS_SUCCESS) status = stream->open();
  return status == QV_STATUS_SUCCESS ? stream.release() : nullptr;
}

template <typename Path>
QVIOFileStream *openInitialized(const Path &path, const char *mode) {
  QVStatusCode status;
  return openInitialized(path, mode, status);
}

}  // namespace

// The count is never reached in practice: the copy stops at the read that brings nothing at the
// source's end.
QVStatusCode copyAll(QVIOStreamInf &destination, QVIOStreamInf &source) {
  return copyBytes(destination, source, UINT64_MAX);
}

// A source that ends before count is a success, and the caller isn't told how much was copied.
// With count 100000 and 70000 bytes left, the reads ask 65536 and get them, ask 34464 and get
// 4464, then ask 30000, get none and stop.
QVStatusCode copyBytes(QVIOStreamInf &destination, QVIOStreamInf &source, uint64_t count) {
  uint8_t chunk[kChunkSize];
  for (uint64_t remaining = count; remaining > 0;) {
    const uint32_t asked = static_cast<uint32_t>(std::min<uint64_t>(kChunkSize, remaining));
    const uint32_t got = source.read(chunk, asked);
    // Short is fine only at the end; otherwise the copy fails and the bytes of this read are not
    // written.
    if (got < asked && !source.isAtEnd()) return failureOf(source);
    if (got == 0) break;
    const QVStatusCode status = writeChunk(destination, chunk, got);
    if (status != QV_STATUS_SUCCESS) return status;
    remaining -= got;
  }
  return QV_STATUS_SUCCESS;
}

QVIOFileStream *openFileStream(const QVFilePath &path, const char *mode) { return openInitialized(path, mode); }
QVIOFileStream *openFileStream(const char *path, const char *mode) { return openInitialized(path, mode); }
QVIOFileStream *openForRead(const QVFilePath &path) { return openFileStream(path, "rb"); }
// Tells a caller why null came back, such as memory running out as opposed to a file that cannot
// be opened.
QVIOFileStream *openForRead(const QVFilePath &path, QVStatusCode &status) {
  return openInitialized(path, "rb", status);
}
QVIOFileStream *openForRead(const char *path) { return openFileStream(path, "rb"); }
QVIOFileStream *openForWrite(const QVFilePath &path) { return openFileStream(path, "wb"); }
QVIOFileStream *openForWrite(const char *path) { return openFileStream(path, "wb"); }
QVIOFileStream *openForAppend(const QVFilePath &path) { return openFileStream(path, "ab"); }
QVIOFileStream *openForAppend(const char *path) { return openFileStream(path, "ab"); }

QVStatusCode closeAndDelete(QVIOStreamInf *&stream) {
  if (stream == nullptr) return QV_STATUS_SUCCESS;
  // Closing a file can report a write that failed late, so its status is kept; the stream is
  // deleted whatever it says.
  const QVStatusCode status = stream->close();
  delete stream;
  stream = nullptr;
  return status;
}

QVIODynamicMemStream *newMemoryStream() {
  QVIODynamicMemStream *stream = new QVIODynamicMemStream;
  if (stream->initialize(4096, 1.6f) != QV_STATUS_SUCCESS) {
    delete stream;
    return nullptr;
  }
  stream->open();
  return stream;
}

int compareBuffers(const void *a, const void *b, size_t count) {
  // Answers equal or different, with no order; a count of zero never touches the pointers.
  return count == 0 || memcmp(a, b, count) == 0 ? 0 : 1;
}

// Answers 0 for equal contents and 1 for different ones, in the same value that carries failure
// statuses.
QVStatusCode compareContents(QVIOStreamInf &a, QVIOStreamInf &b) {
  const int64_t positionA = a.tell();
  const int64_t positionB = b.tell();
  if (positionA < 0 || positionB < 0) return QV_STATUS_FAILURE;
  if (a.seek(0, QV_SEEK_FROM_START) != QV_STATUS_SUCCESS || b.seek(0, QV_SEEK_FROM_START) != QV_STATUS_SUCCESS) {
    return QV_STATUS_FAILURE;
  }
  uint8_t chunkA[kChunkSize];
  uint8_t chunkB[kChunkSize];
  int differ = 0;
  for (;;) {
    const uint32_t gotA = a.read(chunkA, kChunkSize);
    const uint32_t gotB = b.read(chunkB, kChunkSize);
    // Streams of 70000 and 70001 bytes match in the first chunk and part here, at 4464 against
    // 4465.
    if (gotA != gotB) {
      differ = 1;
      break;
    }
    if (gotA == 0) break;
    differ = compareBuffers(chunkA, chunkB, gotA);
    if (differ != 0) break;
  }
  // Both outcomes put the positions back, and a failure to do so replaces the result.
  QVStatusCode status = a.seek(positionA, QV_SEEK_FROM_START);
  if (status != QV_STATUS_SUCCESS) return status;
  status = b.seek(positionB, QV_SEEK_FROM_START);
  if (status != QV_STATUS_SUCCESS) return status;
  return differ;
}

int64_t getSize(QVIOStreamInf &stream) {
  const int64_t position = stream.tell();
  if (position < 0 || stream.seek(0, QV_SEEK_FROM_END) != QV_STATUS_SUCCESS) return -1;
  const int64_t size = stream.tell();
  // The position is restored before the size is returned, even when the size itself is negative
  // from a failed tell.
  if (stream.seek(position, QV_SEEK_FROM_START) != QV_STATUS_SUCCESS) return -1;
  return size;
}

QVIOStreamInf *cloneAtPosition(QVIOStreamInf &stream) {
  // A closed stream has no position to carry over, so its clone is returned closed too.
  if (!stream.isOpen()) return stream.clone();
  const int64_t position = stream.tell();
  if (position < 0) return nullptr;
  std::unique_ptr<QVIOStreamInf> copy(stream.clone());
  if (copy == nullptr) return nullptr;
  const QVStatusCode opened = copy->open();
  // Running out of memory is thrown, as clone does, so that null keeps meaning a stream that
  // cannot be had.
  if (opened == QV_STATUS_OUT_OF_MEMORY || opened == QV_STATUS_STREAM_OUT_OF_MEMORY) throw std::bad_alloc();
  if (opened != QV_STATUS_SUCCESS || copy->seek(position, QV_SEEK_FROM_START) != QV_STATUS_SUCCESS) return nullptr;
  return copy.release();
}

int32_t vprintf(QVIOStreamInf &stream, const char *format, va_list args) {
  // The length is measured first, so the text is formatted once into a buffer that holds it.
  const int length = _vscprintf(format, args);
  // The longest text accepted is 33554430 characters.
  if (length < 0 || length + 1 >= kLargestFormatBuffer) return -1;
  if (length == 0) return 0;
  std::vector<char> text(static_cast<size_t>(length) + 1);
  if (_vsnprintf(text.data(), text.size(), format, args) != length) return -1;
  const uint32_t count = static_cast<uint32_t>(length);
  // The terminator stays out of the stream. A short write answers -1 although part of the text may
  // have gone out.
  return stream.write(text.data(), count) < count ? -1 : length;
}

int32_t printf(QVIOStreamInf &stream, const char *format, ...) {
  va_list args;
  va_start(args, format);
  const int32_t result = vprintf(stream, format, args);
  va_end(args);
  return result;
}

QVStatusCode saveToFile(QVIOStreamInf &stream, const QVFilePath &path) {
  const int64_t position = stream.tell();
  if (position < 0) return QV_STATUS_FAILURE;
  QVStatusCode status = stream.seek(0, QV_SEEK_FROM_START);
  if (status != QV_STATUS_SUCCESS) return status;
  QVIOStreamInf *file = openForWrite(path);
  if (file == nullptr) return QV_STATUS_FAILURE;
  status = copyAll(*file, stream);
  // The file is closed and deleted even after a failed copy, whose status then takes precedence
  // over that of the close.
  const QVStatusCode closed = closeAndDelete(file);
  if (status != QV_STATUS_SUCCESS) return status;
  if (closed != QV_STATUS_SUCCESS) return closed;
  return stream.seek(position, QV_SEEK_FROM_START);
}

// Leaves out untouched for a null stream, but stores the negative answer of a failed tell.
bool tellInto(QVIOStreamInf *&stream, int64_t &out) {
  if (stream == nullptr) return false;
  out = stream->tell();
  return out >= 0;
}

}  // namespace QVIOStreamUtils
}  // namespace Quovane
