// Byte-order reversal of 2-, 4- and 8-byte values in place, and the reading and writing of values in
// either byte order: the one implementation behind every big-endian reader of the kit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Quovane {

// Reverses the bytes of each of count values of the given width, in place.
void swapBytes2(void *values, size_t count);
void swapBytes4(void *values, size_t count);
void swapBytes8(void *values, size_t count);

// The value of `width` bytes (0 to 8) in the given order, zero-extended; width 0 gives 0.
uint64_t getUint(const uint8_t *bytes, unsigned width, bool bigEndian);
// Stores the low `width` bytes (0 to 8) of value in the given order.
void putUint(uint8_t *bytes, uint64_t value, unsigned width, bool bigEndian);

uint16_t getUint16(const uint8_t *bytes, bool bigEndian);
uint32_t getUint32(const uint8_t *bytes, bool bigEndian);
void putUint16(uint8_t *bytes, uint16_t value, bool bigEndian);
void putUint32(uint8_t *bytes, uint32_t value, bool bigEndian);

}  // namespace Quovane
