// Byte-order reversal of 2-, 4- and 8-byte values in place, and the reading and writing of TIFF's
// 16- and 32-bit fields in either byte order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Quovane {

// Reverses the bytes of each of count values of the given width, in place.
void swapBytes2(void *values, size_t count);
void swapBytes4(void *values, size_t count);
void swapBytes8(void *values, size_t count);

uint16_t getUint16(const uint8_t *bytes, bool bigEndian);
uint32_t getUint32(const uint8_t *bytes, bool bigEndian);
void putUint16(uint8_t *bytes, uint16_t value, bool bigEndian);
void putUint32(uint8_t *bytes, uint32_t value, bool bigEndian);

}  // namespace Quovane
