/*
 * Walks a code block's symbols in row order and keeps the values that fall in the wanted
 * rectangle. One linear position runs through the whole block, compared with the bounds of the
 * current wanted row. A saved state lets a later call continue from there.
 */
#include "mg2/coding/MG2BlockDecoder.h"

#include "QVUtilException.h"
#include "mg2/coding/MG2BitReader.h"
#include "mg2/coding/MG2CodeBlockStart.h"

namespace Quovane {

bool MG2BlockDecoder::decodeRegion(const MG2HuffmanTree &tree, const uint8_t *data, uint32_t size, int32_t *output,
                                   const MG2Rect &codeBlock, const MG2Rect &wanted, const MG2BlockState *resume,
                                   MG2BlockState &state, bool tableDriven) {
  if (wanted.isEmpty() || !codeBlock.contains(wanted)) {
    throw QVUtilException(QV_STATUS_MG2_BUFFER_MISMATCH_COPY_BOUNDS);
  }
  MG2BlockState start;
  if (resume != nullptr) {
    start = *resume;
  } else {
    if (!mg2HasCodeBlockMarker(data, size)) throw QVUtilException(QV_STATUS_MG2_BLOCK_MARKER);
    if (!mg2CodeBlockStart(data, size, start)) return false;
  }
  MG2BitReader reader(tree, data, size, start, tableDriven);
  const uint64_t stride = uint64_t(codeBlock.width());
  const uint64_t width = uint64_t(wanted.width());
  // In a block 64 wide, a rectangle 20 wide at row 2, column 10 spans positions 138 to 158, the
  // end excluded.
  uint64_t rowStart = uint64_t(wanted.top - codeBlock.top) * stride + uint64_t(wanted.left - codeBlock.left);
  uint64_t rowEnd = rowStart + width;
  uint64_t position = start.nextPosition;
  int32_t *row = output;
  int32_t y = wanted.top;
  bool complete = false;
  while (!complete) {
    // Rows that a run has passed entirely stay 0.
    if (position >= rowEnd) {
      complete = y == wanted.bottom;
      ++y;
      rowStart += stride;
      rowEnd += stride;
      row += width;
      continue;
    }
    int32_t value = 0;
    uint64_t run = 0;
    if (reader.next(value, run)) {
      // Values before the row must still be decoded to reach later codes.
      if (position >= rowStart) row[position - rowStart] = value;
      ++position;
    } else {
      position += run;
    }
  }
  if (wanted.right == codeBlock.right && wanted.bottom == codeBlock.bottom) return false;
  reader.save(state);
  // May lie past the rectangle when a run crossed its end.
  state.nextPosition = position;
  return true;
}

}  // namespace Quovane
