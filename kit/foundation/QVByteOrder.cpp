/*
 * Reverses values in place and converts between byte sequences and integers in either order. The
 * swaps share one template over the width, and the fixed-width readers and writers narrow the
 * general loops, so a change to getUint or putUint reaches them too.
 */
#include "QVByteOrder.h"

#include <cstring>

namespace Quovane {

namespace {

inline uint16_t reversed(uint16_t v) { return __builtin_bswap16(v); }
inline uint32_t reversed(uint32_t v) { return __builtin_bswap32(v); }
inline uint64_t reversed(uint64_t v) { return __builtin_bswap64(v); }

template <typename T>
void swapEach(void *values, size_t count) {
  uint8_t *bytes = static_cast<uint8_t *>(values);
  for (size_t i = 0; i < count; ++i, bytes += sizeof(T)) {
    T v;
    // Copying through a local lets the values start at an unaligned address.
    std::memcpy(&v, bytes, sizeof(T));
    v = reversed(v);
    std::memcpy(bytes, &v, sizeof(T));
  }
}

}  // namespace

void swapBytes2(void *values, size_t count) { swapEach<uint16_t>(values, count); }
void swapBytes4(void *values, size_t count) { swapEach<uint32_t>(values, count); }
void swapBytes8(void *values, size_t count) { swapEach<uint64_t>(values, count); }

uint64_t getUint(const uint8_t *bytes, unsigned width, bool bigEndian) {
  uint64_t value = 0;
  // Most significant byte first: 12 34 (hex) gives 0x12, then 0x1234; little-endian takes index 1
  // first and gives 0x3412.
  for (unsigned i = 0; i < width; ++i) value = value << 8 | bytes[bigEndian ? i : width - 1 - i];
  return value;
}

void putUint(uint8_t *bytes, uint64_t value, unsigned width, bool bigEndian) {
  // Least significant byte first: big-endian 0x1234 in two bytes puts 0x34 at index 1, then 0x12
  // at index 0.
  for (unsigned i = 0; i < width; ++i) bytes[bigEndian ? width - 1 - i : i] = static_cast<uint8_t>(value >> (8 * i));
}

uint16_t getUint16(const uint8_t *bytes, bool bigEndian) { return static_cast<uint16_t>(getUint(bytes, 2, bigEndian)); }

uint32_t getUint32(const uint8_t *bytes, bool bigEndian) { return static_cast<uint32_t>(getUint(bytes, 4, bigEndian)); }

void putUint16(uint8_t *bytes, uint16_t value, bool bigEndian) { putUint(bytes, value, 2, bigEndian); }

void putUint32(uint8_t *bytes, uint32_t value, bool bigEndian) { putUint(bytes, value, 4, bigEndian); }

int tiffHostIsLittleEndian() { return 1; }
int tiffDirectoriesPerFile() { return 1; }

const uint8_t *stepOverField4(const uint8_t *bytes) { return bytes + 4; }
// Widened before multiplying, so a large count does not wrap at 32 bits.
const uint8_t *stepOverIntegerPairs(const uint8_t *bytes, uint32_t count) { return bytes + size_t(count) * 8; }

}  // namespace Quovane
