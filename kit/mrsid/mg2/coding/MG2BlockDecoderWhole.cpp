#include "mg2/coding/MG2BlockDecoder.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "QVIOStreamInf.h"
#include "QVUtilException.h"
#include "mg2/coding/MG2BitReader.h"
#include "mg2/coding/MG2CodeBlockStart.h"
#include "mg2/format/MG2StreamIO.h"

// The whole-block decodes of MG2BlockDecoder live apart from its region decode, so that the symbol
// reader stays inlined in the region decode's loop, the hot one.
namespace Quovane {

namespace {

// What a whole-block decode keeps ahead of its position before each symbol: the longest symbol (16
// code and 16 raw bits, every byte of them stuffed) and the bytes that loading the next one looks at.
constexpr uint32_t kSymbolLookahead = 16;

// A code block in memory: all its bytes are there from the start.
struct MemoryBytes {
  const uint8_t *bytes;
  uint32_t count;

  const uint8_t *data() const { return bytes; }
  uint32_t size() const { return count; }
  bool require(uint64_t) { return false; }
};

// A code block read from a stream one byte at a time, as far as the decoding has got; the end of the
// stream ends the data.
struct StreamBytes {
  QVIOStreamInf &stream;
  std::vector<uint8_t> bytes;
  bool ended = false;

  const uint8_t *data() const { return bytes.data(); }
  uint32_t size() const { return uint32_t(bytes.size()); }
  // Reads until `wanted` bytes are held or the stream ends; true when bytes were added.
  bool require(uint64_t wanted) {
    const size_t before = bytes.size();
    while (!ended && bytes.size() < wanted && bytes.size() < std::numeric_limits<uint32_t>::max()) {
      uint8_t byte = 0;
      if (stream.read(&byte, 1) != 1) {
        ended = true;
      } else {
        bytes.push_back(byte);
      }
    }
    return bytes.size() != before;
  }
};

template <typename Bytes>
QVStatusCode decodeWhole(const MG2HuffmanTree &tree, Bytes &bytes, int16_t *values, uint32_t capacity,
                         uint32_t &count) {
  count = 0;
  try {
    bytes.require(4);
    if (!mg2HasCodeBlockMarker(bytes.data(), bytes.size())) return QV_STATUS_MG2_BAD_MARKER;
    MG2BlockState state;
    if (!mg2CodeBlockStart(bytes.data(), bytes.size(), state)) return QV_STATUS_SUCCESS;
    std::optional<MG2BitReader> reader;
    reader.emplace(tree, bytes.data(), bytes.size(), state, false);
    for (;;) {
      reader->save(state);
      if (bytes.require(uint64_t(state.byteOffset) + kSymbolLookahead)) {
        reader.emplace(tree, bytes.data(), bytes.size(), state, false);
      }
      int32_t value = 0;
      uint64_t run = 0;
      if (reader->next(value, run)) {
        if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max()) {
          return QV_STATUS_MG2_CODE_OVERFLOW;
        }
        if (count == capacity) return QV_STATUS_MG2_BUFFER_MISMATCH_COPY_BOUNDS;
        values[count++] = int16_t(value);
      } else {
        if (run > capacity - count) return QV_STATUS_MG2_BUFFER_MISMATCH_COPY_BOUNDS;
        std::fill(values + count, values + count + run, int16_t(0));
        count += uint32_t(run);
      }
      if (reader->metMarker()) return QV_STATUS_SUCCESS;
    }
  } catch (const QVUtilException &e) {
    return e.getStatus();
  }
}

}  // namespace

QVStatusCode MG2BlockDecoder::decodeWholeBlock(const MG2HuffmanTree &tree, const uint8_t *data, uint32_t size,
                                               int16_t *values, uint32_t capacity, uint32_t &count) {
  MemoryBytes bytes{data, size};
  return decodeWhole(tree, bytes, values, capacity, count);
}

QVStatusCode MG2BlockDecoder::decodeFromStream(const MG2HuffmanTree &tree, QVIOStreamInf &stream, uint64_t offset,
                                               int16_t *values, uint32_t capacity, uint32_t &count) {
  count = 0;
  if (!MG2StreamIO::seekTo(stream, offset)) return QV_STATUS_MG2_SEEK_FAILED;
  StreamBytes bytes{stream, {}, false};
  if (!bytes.require(2) || bytes.size() < 2) return QV_STATUS_MG2_READ_FAILED;
  return decodeWhole(tree, bytes, values, capacity, count);
}

}  // namespace Quovane
