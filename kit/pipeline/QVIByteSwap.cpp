/*
 * Steps through a plane row by row and hands each row to the swapper for its sample width.
 */
#include "QVIByteSwap.h"

#include "QVByteOrder.h"

namespace Quovane {

namespace {

// count is in samples but rowBytes in bytes: 100 two-byte samples in rows 256 bytes apart swap 200
// bytes and leave 56 alone.
void swapRows(void (*swapRow)(void *, size_t), void *data, uint32_t count, uint32_t rows, size_t rowBytes) {
  uint8_t *row = static_cast<uint8_t *>(data);
  for (uint32_t r = 0; r < rows; ++r, row += rowBytes) swapRow(row, count);
}

}  // namespace

void byteSwap16(void *data, uint32_t count, uint32_t rows, size_t rowBytes) {
  swapRows(swapBytes2, data, count, rows, rowBytes);
}

void byteSwap32(void *data, uint32_t count, uint32_t rows, size_t rowBytes) {
  swapRows(swapBytes4, data, count, rows, rowBytes);
}

void byteSwap64(void *data, uint32_t count, uint32_t rows, size_t rowBytes) {
  swapRows(swapBytes8, data, count, rows, rowBytes);
}

void byteSwapValue64(void *value) { swapBytes8(value, 1); }

}  // namespace Quovane
