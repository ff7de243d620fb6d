// One code block of a subband leaf as the leaf's decoding meets it: the band block it belongs to, its
// code, where it lies and which of its coefficients are wanted, and where their dequantised values go.
// Decoding it is the same work on the decoding thread and on a worker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mg2/coding/MG2BlockState.h"
#include "mg2/coding/MG2BlockStates.h"
#include "mg2/coding/MG2HuffmanTree.h"
#include "mg2/format/MG2Band.h"
#include "mg2/format/MG2Rect.h"

namespace Quovane {

struct MG2CodeBlock {
  // Borrowed while the leaf's decoding meets the code block only.
  MG2Band *band;
  const MG2HuffmanTree *tree;
  // The first code block of its band block met: its code is not the one before.
  bool newCode;
  uint32_t index;
  // The bytes of its data and the two that follow, as the band holds them.
  uint32_t byteCount;
  MG2BlockKey key;
  // The whole code block, and the part of it the leaf wants.
  MG2Rect rect;
  MG2Rect wanted;
  float step;
  // The wanted part's first value in the leaf's plane, rows stride apart.
  float *target;
  size_t stride;
  // Band 0 of a dithered image takes the subband's dither at these offsets.
  bool dither;
  uint8_t ditherColumn;
  uint8_t ditherRow;

  // The bytes decoding reads first: all of them, or the most that the symbols of its coefficients can
  // take, when the band holds more (the last code block of an image without metadata runs to the end
  // of the file).
  uint32_t firstReadCount() const;
};

// Decodes the wanted coefficients of the code block (continuing from resume when given) into
// coefficients, from the first size bytes of its data and the two that follow. With fewer than all of
// them, decoding reads more from the band, doubling, while it asks for bytes past those it has or stops
// within reach of their end; the coefficients and the state are then what decoding all the bytes gives,
// and what follows the code block is read only when its own symbols ask for it. Answers whether the
// code block is unfinished, with state where it stopped. Raises what MG2BlockDecoder::decodeRegion and
// the band's reads raise.
bool mg2DecodeCoefficients(const MG2CodeBlock &block, const uint8_t *data, uint32_t size, const MG2BlockState *resume,
                           MG2BlockState &state, std::vector<int32_t> &coefficients);
// Dequantises and dithers the wanted coefficients into the target.
void mg2PlaceCoefficients(const MG2CodeBlock &block, const std::vector<int32_t> &coefficients);

}  // namespace Quovane
