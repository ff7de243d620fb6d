/*
 * Measures a run of zeros by reading pieces of doubling size, first into a stack buffer and later
 * into a heap one. Once the heap buffer is in use, holes are skipped before each read. The search
 * stops at the first byte that is not zero, at the limit or at a failure.
 */
#include "mg3/database/DBZeroRun.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace Quovane {
namespace DBZeroRun {

namespace {

const uint32_t kFirstPiece = 64;
// Pieces up to this size are read into the stack, longer ones into the heap.
const uint32_t kSmallPieces = 4096;
const uint32_t kLargestPiece = 64 * 1024;

QVStatusCode readFailure(QVIOStreamInf &stream) {
  const QVStatusCode status = stream.getErrorStatus();
  return status != QV_STATUS_SUCCESS ? status : QV_STATUS_MG3_READ_FAILED;
}

}  // namespace

// Whole words are skipped first, then single bytes settle the rest. With the first nonzero byte at
// index 10, the word loop stops at 8 and the byte loop goes on to 10.
size_t leadingZeros(const uint8_t *bytes, size_t size) {
  size_t i = 0;
  for (uint64_t word; i + sizeof word <= size; i += sizeof word) {
    std::memcpy(&word, bytes + i, sizeof word);
    if (word != 0) break;
  }
  while (i < size && bytes[i] == 0) ++i;
  return i;
}

QVStatusCode findEnd(QVIOStreamInf &stream, int64_t from, int64_t limit, int64_t &end) {
  // Set at the start, so every successful return that meets no nonzero byte already has its
  // answer.
  end = limit;
  if (stream.seek(from, QV_SEEK_FROM_START) != QV_STATUS_SUCCESS) return readFailure(stream);
  uint8_t small[kSmallPieces];
  std::unique_ptr<uint8_t[]> large;
  uint8_t *piece = small;
  uint32_t size = kFirstPiece;
  for (int64_t at = from; at < limit;) {
    // Pieces of 64 up to 4096 bytes cover the first 8128 bytes; the next would be 8192 and needs
    // the heap. The buffer has the largest size at once, so it is allocated only once.
    if (size > kSmallPieces && !large) {
      large.reset(new (std::nothrow) uint8_t[kLargestPiece]);
      if (!large) return QV_STATUS_MG3_OUT_OF_MEMORY;
      piece = large.get();
    }
    // Once the run is long, the stream is asked where the file next stores a byte.
    if (large) {
      const int64_t data = std::min(stream.skipHole(at), limit);
      if (data >= limit) return QV_STATUS_SUCCESS;
      if (data > at) {
        at = data;
        if (stream.seek(at, QV_SEEK_FROM_START) != QV_STATUS_SUCCESS) return readFailure(stream);
      }
    }
    const uint32_t wanted = uint32_t(std::min<int64_t>(size, limit - at));
    const uint32_t got = stream.read(piece, wanted);
    // The piece was cut to the limit, so fewer bytes than wanted is a failure and not the end of
    // the run.
    if (got != wanted) return readFailure(stream);
    const uint32_t zeros = uint32_t(leadingZeros(piece, got));
    if (zeros < got) {
      end = at + zeros;
      return QV_STATUS_SUCCESS;
    }
    at += got;
    size = std::min(2 * size, kLargestPiece);
  }
  return QV_STATUS_SUCCESS;
}

}  // namespace DBZeroRun
}  // namespace Quovane
