// Turns the Huffman-coded bytes of one code block into the integer coefficients of a wanted
// rectangle of it, stopping after the last wanted one and handing back where it stopped.
#pragma once

#include <cstdint>

#include "QVStatus.h"
#include "mg2/coding/MG2BlockState.h"
#include "mg2/coding/MG2HuffmanTree.h"
#include "mg2/format/MG2Rect.h"

namespace Quovane {

class QVIOStreamInf;

class MG2BlockDecoder {
 public:
  // data: the code block's bytes from its FF A3 and the two bytes after them (size in all). output:
  // zero-filled, one value per coefficient of the wanted rectangle, row by row. codeBlock is the full
  // code block (its width is the stride of the symbol stream); wanted lies inside it. Continues from
  // resume when given. Answers true with state filled when the wanted rectangle stops short of the code
  // block's right or bottom edge, false otherwise (and for an empty code block). Raises QVUtilException:
  // QV_STATUS_MG2_BLOCK_MARKER without FF A3, QV_STATUS_MG2_CODE_OVERFLOW for a code without symbol,
  // QV_STATUS_MG2_READ_FAILED for data that end too early, QV_STATUS_MG2_BUFFER_MISMATCH_COPY_BOUNDS for
  // a wanted rectangle outside the code block. tableDriven false takes the plain bit-by-bit form, which
  // gives the same results.
  static bool decodeRegion(const MG2HuffmanTree &tree, const uint8_t *data, uint32_t size, int32_t *output,
                           const MG2Rect &codeBlock, const MG2Rect &wanted, const MG2BlockState *resume,
                           MG2BlockState &state, bool tableDriven = true);

  // Decodes a whole code block (size bytes of data from its FF A3) into consecutive 16-bit values, zero
  // runs as zeros, up to the end of the symbol during which a marker (FF and a byte other than 00) was
  // met; count is the number of values written, 0 for an empty block. QV_STATUS_MG2_BAD_MARKER without
  // FF A3, QV_STATUS_MG2_READ_FAILED for data that end before a marker, QV_STATUS_MG2_CODE_OVERFLOW for
  // a code without symbol or a value outside the 16-bit range, QV_STATUS_MG2_BUFFER_MISMATCH_COPY_BOUNDS
  // for more values than capacity.
  static QVStatusCode decodeWholeBlock(const MG2HuffmanTree &tree, const uint8_t *data, uint32_t size, int16_t *values,
                                       uint32_t capacity, uint32_t &count);
  // The same reading the code block byte by byte from the stream, from offset on: besides,
  // QV_STATUS_MG2_SEEK_FAILED when the offset cannot be reached and QV_STATUS_MG2_READ_FAILED for a
  // short read.
  static QVStatusCode decodeFromStream(const MG2HuffmanTree &tree, QVIOStreamInf &stream, uint64_t offset,
                                       int16_t *values, uint32_t capacity, uint32_t &count);
};

}  // namespace Quovane
