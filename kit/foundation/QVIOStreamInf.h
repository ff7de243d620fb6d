// The kit's byte-stream interface: every byte the kit reads from or writes to a file, a memory block or
// a window of another stream passes through it. Streams are not reference-counted; their creator deletes
// them. Reads and writes report short transfers by their counts; getErrorStatus says why.
#pragma once

#include <cstdint>

#include "QVStatus.h"

namespace Quovane {

// The kit's own seek origins; they are not the C library's, and each stream maps them itself.
enum QVIOSeekOrigin : int32_t {
  QV_SEEK_FROM_START = 2,
  QV_SEEK_FROM_CURRENT = 3,
  QV_SEEK_FROM_END = 4,
};

class QVIOStreamInf {
 public:
  virtual ~QVIOStreamInf() = default;

  // True once a read has met the end of the data.
  virtual bool isAtEnd() = 0;
  virtual bool isOpen() = 0;
  // Opens the stream positioned at its start.
  virtual QVStatusCode open() = 0;
  virtual QVStatusCode close() = 0;
  // Each answers the number of bytes moved.
  virtual uint32_t read(void *buffer, uint32_t count) = 0;
  virtual uint32_t write(const void *data, uint32_t count) = 0;
  virtual QVStatusCode seek(int64_t offset, QVIOSeekOrigin origin) = 0;
  // The current position; negative on failure.
  virtual int64_t tell() = 0;
  // A new stream over the same data, owned by the caller, or null; memory that runs out throws
  // std::bad_alloc, so that it is not taken for a stream that cannot be had.
  virtual QVIOStreamInf *clone() = 0;
  // The status to report after a read or write that moved fewer bytes than asked.
  virtual QVStatusCode getErrorStatus() = 0;
  // A text owned by the stream that identifies it.
  virtual const char *getStreamId() = 0;
  // Where the stream next stores a byte at or after position: position itself, unless the bytes from
  // there on are a hole (zero bytes that a sparse file does not store), and then the hole's end, which
  // is the stream's end for a hole that runs to it. A stream that knows of no holes answers position;
  // so does a failed query. The stream's position does not move.
  virtual int64_t skipHole(int64_t position) { return position; }
};

}  // namespace Quovane
