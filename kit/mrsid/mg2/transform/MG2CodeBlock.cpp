#include "mg2/transform/MG2CodeBlock.h"

#include "mg2/coding/MG2BlockDecoder.h"
#include "mg2/transform/MG2Dequantizer.h"

namespace Quovane {

bool mg2DecodeCodeBlock(const MG2CodeBlock &block, const uint8_t *data, uint32_t size, const MG2BlockState *resume,
                        MG2BlockState &state, std::vector<int32_t> &coefficients) {
  const MG2Rect &wanted = block.wanted;
  const uint32_t width = uint32_t(wanted.width()), height = uint32_t(wanted.height());
  coefficients.assign(size_t(width) * height, 0);
  const bool unfinished =
      MG2BlockDecoder::decodeRegion(*block.tree, data, size, coefficients.data(), block.rect, wanted, resume, state);
  MG2Dequantizer::dequantize(block.target, block.stride, coefficients.data(), width, height, block.step);
  if (block.dither) {
    MG2Dequantizer::addDither(block.target, width, height, block.stride, uint32_t(wanted.left), uint32_t(wanted.top),
                              block.ditherColumn, block.ditherRow, -block.step);
  }
  return unfinished;
}

}  // namespace Quovane
