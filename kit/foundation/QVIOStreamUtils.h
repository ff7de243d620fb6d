// The kit's free stream functions: copies in 64 KiB chunks, opening file streams, the standard memory
// stream, comparison, length, cloning at the current position, formatted output and saving to a file.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "QVFilePath.h"
#include "QVIODynamicMemStream.h"
#include "QVIOFileStream.h"
#include "QVIOStreamInf.h"

namespace Quovane {
namespace QVIOStreamUtils {

// Copies until the source's end. A write that moves less than a chunk, or a short read before the
// source's end, fails the copy.
QVStatusCode copyAll(QVIOStreamInf &destination, QVIOStreamInf &source);
// Copies up to count bytes; reaching the source's end first is no error.
QVStatusCode copyBytes(QVIOStreamInf &destination, QVIOStreamInf &source, uint64_t count);

// An initialised and opened file stream, or null.
QVIOFileStream *openFileStream(const QVFilePath &path, const char *mode);
QVIOFileStream *openFileStream(const char *path, const char *mode);
QVIOFileStream *openForRead(const QVFilePath &path);
// The same, saying why it is null: QV_STATUS_OUT_OF_MEMORY when the stream's copy of the path or mode
// cannot be allocated, else the stream's own status (its open's).
QVIOFileStream *openForRead(const QVFilePath &path, QVStatusCode &status);
QVIOFileStream *openForRead(const char *path);
QVIOFileStream *openForWrite(const QVFilePath &path);
QVIOFileStream *openForWrite(const char *path);
QVIOFileStream *openForAppend(const QVFilePath &path);
QVIOFileStream *openForAppend(const char *path);

// Closes and deletes the stream and nulls the pointer; answers the close status.
QVStatusCode closeAndDelete(QVIOStreamInf *&stream);

// An opened memory stream of 4096 bytes that grows by 1.6, or null.
QVIODynamicMemStream *newMemoryStream();

// 0 when the first count bytes are equal, else 1.
int compareBuffers(const void *a, const void *b, size_t count);
// QV_STATUS_SUCCESS when the two streams hold the same bytes, QV_STATUS_FAILURE when they differ, or the
// status of a failed position query or seek.
QVStatusCode compareContents(QVIOStreamInf &a, QVIOStreamInf &b);

// The stream's length, leaving its position where it was; -1 on failure.
int64_t getSize(QVIOStreamInf &stream);
// A clone that stands where the stream stands (open when the stream is), or null; memory that runs out,
// in the clone or in its open, throws std::bad_alloc.
QVIOStreamInf *cloneAtPosition(QVIOStreamInf &stream);

// Formatted output; answers the bytes written or -1, in which case nothing was written.
int32_t vprintf(QVIOStreamInf &stream, const char *format, va_list args);
int32_t printf(QVIOStreamInf &stream, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Writes the whole stream to a new file at path and restores the stream's position.
QVStatusCode saveToFile(QVIOStreamInf &stream, const QVFilePath &path);

// Stores the stream's position in out; true when there is one.
bool tellInto(QVIOStreamInf *&stream, int64_t &out);

}  // namespace QVIOStreamUtils
}  // namespace Quovane
