// Byte-order reversal of 2-, 4- and 8-byte values in place, the reading and writing of values in
// either byte order (the one implementation behind every big-endian reader of the kit), and the small
// answers and pointer steps of the kit's TIFF code.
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

// Answers 1: the kit keeps TIFF values in the host's order, and its hosts are little-endian.
int tiffHostIsLittleEndian();
// Answers 1: the kit reads and writes one image file directory per TIFF.
int tiffDirectoriesPerFile();
// The pointer stepped over one 4-byte field.
const uint8_t *stepOverField4(const uint8_t *bytes);
// The pointer stepped over count pairs of 32-bit integers (the layout of RATIONAL values).
const uint8_t *stepOverIntegerPairs(const uint8_t *bytes, uint32_t count);

}  // namespace Quovane
