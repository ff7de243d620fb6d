// Byte-order reversal of 2-, 4- and 8-byte samples over rows of a plane.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Quovane {

// Reverses count samples per row over rows rows, rowBytes apart.
void byteSwap16(void *data, uint32_t count, uint32_t rows, size_t rowBytes);
void byteSwap32(void *data, uint32_t count, uint32_t rows, size_t rowBytes);
void byteSwap64(void *data, uint32_t count, uint32_t rows, size_t rowBytes);
// Reverses the 8 bytes of one value in place.
void byteSwapValue64(void *value);

}  // namespace Quovane
