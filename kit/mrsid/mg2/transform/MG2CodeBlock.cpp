#include "mg2/transform/MG2CodeBlock.h"

#include <algorithm>

#include "QVUtilException.h"
#include "mg2/coding/MG2BlockDecoder.h"
#include "mg2/transform/MG2Dequantizer.h"

namespace Quovane {

namespace {

// Each symbol that moves decoding on by at least one coefficient takes at most a 16-bit code and 16
// raw bits, which, each of their bytes an FF and its stuffed 00, take 8 bytes. Besides: the marker, a
// partly used byte at the end with its stuffing, the two bytes that follow the data, and the two that
// keep a decoding that stops at the end of what was read from depending on bytes not read.
constexpr uint64_t kBytesPerCoefficient = 8;
constexpr uint64_t kBytesBeside = 2 + 2 + 2 + 2;
// A decoding that resumes must have stopped at least this far before the end of its bytes.
constexpr uint64_t kResumeMargin = 2;

}  // namespace

uint32_t MG2CodeBlock::firstReadCount() const {
  const uint64_t coefficients = uint64_t(rect.width()) * uint64_t(rect.height());
  return uint32_t(std::min<uint64_t>(byteCount, coefficients * kBytesPerCoefficient + kBytesBeside));
}

bool mg2DecodeCoefficients(const MG2CodeBlock &block, const uint8_t *data, uint32_t size, const MG2BlockState *resume,
                           MG2BlockState &state, std::vector<int32_t> &coefficients) {
  const MG2Rect &wanted = block.wanted;
  const uint32_t whole = block.byteCount;
  for (;;) {
    coefficients.assign(size_t(wanted.width()) * size_t(wanted.height()), 0);
    const auto decode = [&]() {
      return MG2BlockDecoder::decodeRegion(*block.tree, data, size, coefficients.data(), block.rect, wanted, resume,
                                           state);
    };
    if (size >= whole) return decode();
    // Bytes past those read decide nothing of a decoding that needed none of them: it either finishes
    // before them or asks for them (QV_STATUS_MG2_READ_FAILED). Where it stops, the stuffing after its
    // last byte may count, so a stop near the end of the bytes is decoded again from more of them.
    try {
      const bool unfinished = decode();
      if (!unfinished || uint64_t(state.byteOffset) + kResumeMargin <= size) return unfinished;
    } catch (const QVUtilException &error) {
      if (error.getStatus() != QV_STATUS_MG2_READ_FAILED) throw;
    }
    size = uint32_t(std::min<uint64_t>(whole, 2 * uint64_t(size)));
    const QVStatusCode status = block.band->readCodeBlock(block.index, size, data);
    if (status != QV_STATUS_SUCCESS) throw QVUtilException(status);
  }
}

void mg2PlaceCoefficients(const MG2CodeBlock &block, const std::vector<int32_t> &coefficients) {
  const MG2Rect &wanted = block.wanted;
  const uint32_t width = uint32_t(wanted.width()), height = uint32_t(wanted.height());
  MG2Dequantizer::dequantize(block.target, block.stride, coefficients.data(), width, height, block.step);
  if (block.dither) {
    MG2Dequantizer::addDither(block.target, width, height, block.stride, uint32_t(wanted.left), uint32_t(wanted.top),
                              block.ditherColumn, block.ditherRow, -block.step);
  }
}

}  // namespace Quovane
