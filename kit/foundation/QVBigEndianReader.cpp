#include "QVBigEndianReader.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "QVByteOrder.h"

namespace Quovane {

namespace {

// Values of an array are read this many bytes at a time.
constexpr size_t kArrayChunk = 64 * 1024;
constexpr size_t kFirstTextSize = 512;

// The unsigned integer of a value's width, which carries a floating-point value's bits.
template <size_t Width>
struct UnsignedOfWidth;
template <>
struct UnsignedOfWidth<1> {
  using Type = uint8_t;
};
template <>
struct UnsignedOfWidth<2> {
  using Type = uint16_t;
};
template <>
struct UnsignedOfWidth<4> {
  using Type = uint32_t;
};
template <>
struct UnsignedOfWidth<8> {
  using Type = uint64_t;
};

template <typename T>
bool readValue(QVIOStreamInf &stream, T &value) {
  uint8_t bytes[sizeof(T)] = {};
  const bool complete = stream.read(bytes, sizeof(T)) == sizeof(T);
  const auto bits = static_cast<typename UnsignedOfWidth<sizeof(T)>::Type>(getUint(bytes, sizeof(T), true));
  static_assert(std::is_trivially_copyable<T>::value, "values are copied bit for bit");
  std::memcpy(&value, &bits, sizeof(T));
  return complete;
}

// Big-endian values to the host's order (this kit runs on little-endian hosts).
void toHostOrder(void *values, size_t count, uint32_t valueSize) {
  if (valueSize == 2) swapBytes2(values, count);
  if (valueSize == 4) swapBytes4(values, count);
  if (valueSize == 8) swapBytes8(values, count);
}

// The block, or null with the failed allocation told.
void *allocated(void *block, bool *outOfMemory) {
  if (!block && outOfMemory) *outOfMemory = true;
  return block;
}

// realloc that keeps the old block when it fails.
bool grow(void *&block, size_t size, bool *outOfMemory) {
  void *grown = std::realloc(block, size);
  if (!grown) {
    if (outOfMemory) *outOfMemory = true;
    return false;
  }
  block = grown;
  return true;
}

}  // namespace

bool readBigEndianUint8(QVIOStreamInf &stream, uint8_t &value) { return readValue(stream, value); }
bool readBigEndianUint16(QVIOStreamInf &stream, uint16_t &value) { return readValue(stream, value); }
bool readBigEndianUint32(QVIOStreamInf &stream, uint32_t &value) { return readValue(stream, value); }
bool readBigEndianUint64(QVIOStreamInf &stream, uint64_t &value) { return readValue(stream, value); }
bool readBigEndianSint8(QVIOStreamInf &stream, int8_t &value) { return readValue(stream, value); }
bool readBigEndianSint16(QVIOStreamInf &stream, int16_t &value) { return readValue(stream, value); }
bool readBigEndianSint32(QVIOStreamInf &stream, int32_t &value) { return readValue(stream, value); }
bool readBigEndianSint64(QVIOStreamInf &stream, int64_t &value) { return readValue(stream, value); }
bool readBigEndianFloat32(QVIOStreamInf &stream, float &value) { return readValue(stream, value); }
bool readBigEndianFloat64(QVIOStreamInf &stream, double &value) { return readValue(stream, value); }

void *readBigEndianArray(QVIOStreamInf &stream, uint32_t count, uint32_t valueSize, bool *outOfMemory) {
  if (outOfMemory) *outOfMemory = false;
  if (valueSize != 1 && valueSize != 2 && valueSize != 4 && valueSize != 8) return nullptr;
  const size_t total = static_cast<size_t>(count) * valueSize;
  // At least one byte, so that an empty array is not mistaken for a failed allocation.
  if (total == 0) return allocated(std::malloc(1), outOfMemory);
  void *block = nullptr;
  for (size_t done = 0; done < total;) {
    const size_t chunk = total - done < kArrayChunk ? total - done : kArrayChunk;
    if (!grow(block, done + chunk, outOfMemory)) break;
    unsigned char *bytes = static_cast<unsigned char *>(block) + done;
    if (stream.read(bytes, static_cast<uint32_t>(chunk)) != chunk) break;
    toHostOrder(bytes, chunk / valueSize, valueSize);
    done += chunk;
    if (done == total) return block;
  }
  std::free(block);
  return nullptr;
}

char *readNulTerminatedString(QVIOStreamInf &stream, bool *outOfMemory) {
  if (outOfMemory) *outOfMemory = false;
  size_t capacity = kFirstTextSize;
  void *text = allocated(std::malloc(capacity), outOfMemory);
  if (!text) return nullptr;
  for (size_t length = 0;; ++length) {
    if (length == capacity) {
      capacity *= 2;
      if (!grow(text, capacity, outOfMemory)) break;
    }
    char &c = static_cast<char *>(text)[length];
    if (stream.read(&c, 1) != 1) break;
    if (c == '\0') return static_cast<char *>(text);
  }
  std::free(text);
  return nullptr;
}

char **readNulTerminatedStrings(QVIOStreamInf &stream, uint32_t count, bool *outOfMemory) {
  if (outOfMemory) *outOfMemory = false;
  // The pointer array grows with the texts read, never ahead of them; it has room for one pointer
  // at least, so that no texts is not mistaken for a failed allocation.
  void *block = allocated(std::malloc(sizeof(char *)), outOfMemory);
  if (!block) return nullptr;
  size_t capacity = 1;
  for (uint32_t i = 0; i < count; ++i) {
    if (i == capacity) {
      capacity = capacity * 2 < count ? capacity * 2 : count;
      if (!grow(block, capacity * sizeof(char *), outOfMemory)) {
        freeNulTerminatedStrings(static_cast<char **>(block), i);
        return nullptr;
      }
    }
    char **texts = static_cast<char **>(block);
    texts[i] = readNulTerminatedString(stream, outOfMemory);
    if (!texts[i]) {
      freeNulTerminatedStrings(texts, i);
      return nullptr;
    }
  }
  return static_cast<char **>(block);
}

void freeNulTerminatedStrings(char **texts, uint32_t count) {
  if (!texts) return;
  for (uint32_t i = 0; i < count; ++i) std::free(texts[i]);
  std::free(texts);
}

}  // namespace Quovane
