#include "QVByteOrder.h"

#include <algorithm>

namespace Quovane {

namespace {

void swapEach(void *values, size_t count, size_t width) {
  uint8_t *bytes = static_cast<uint8_t *>(values);
  for (size_t i = 0; i < count; ++i, bytes += width) std::reverse(bytes, bytes + width);
}

}  // namespace

void swapBytes2(void *values, size_t count) { swapEach(values, count, 2); }
void swapBytes4(void *values, size_t count) { swapEach(values, count, 4); }
void swapBytes8(void *values, size_t count) { swapEach(values, count, 8); }

uint16_t getUint16(const uint8_t *bytes, bool bigEndian) {
  return bigEndian ? static_cast<uint16_t>(bytes[0] << 8 | bytes[1])
                   : static_cast<uint16_t>(bytes[1] << 8 | bytes[0]);
}

uint32_t getUint32(const uint8_t *bytes, bool bigEndian) {
  const uint32_t high = getUint16(bytes + (bigEndian ? 0 : 2), bigEndian);
  const uint32_t low = getUint16(bytes + (bigEndian ? 2 : 0), bigEndian);
  return high << 16 | low;
}

void putUint16(uint8_t *bytes, uint16_t value, bool bigEndian) {
  bytes[bigEndian ? 0 : 1] = static_cast<uint8_t>(value >> 8);
  bytes[bigEndian ? 1 : 0] = static_cast<uint8_t>(value);
}

void putUint32(uint8_t *bytes, uint32_t value, bool bigEndian) {
  putUint16(bytes + (bigEndian ? 0 : 2), static_cast<uint16_t>(value >> 16), bigEndian);
  putUint16(bytes + (bigEndian ? 2 : 0), static_cast<uint16_t>(value), bigEndian);
}

int tiffHostIsLittleEndian() { return 1; }
int tiffDirectoriesPerFile() { return 1; }

const uint8_t *stepOverField4(const uint8_t *bytes) { return bytes + 4; }
const uint8_t *stepOverIntegerPairs(const uint8_t *bytes, uint32_t count) { return bytes + size_t(count) * 8; }

}  // namespace Quovane
