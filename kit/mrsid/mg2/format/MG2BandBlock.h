// The band block: the Huffman table (code counts per length and the symbols), the quantisation
// factor, the code-block size and the offsets of the code blocks of one band of one block.
#pragma once

#include <cstdint>
#include <vector>

#include "QVIOStreamInf.h"
#include "mg2/format/MG2Format.h"

namespace Quovane {

class MG2BandBlock {
 public:
  // Code counts: entry i is the number of codes of length i + 1.
  uint8_t codeCounts[MG2Format::kCodeLengths] = {};
  uint8_t symbols[MG2Format::kMaxSymbols] = {};
  uint32_t symbolCount = 0;
  float quantFactor = 0.0f;
  uint32_t codeBlockWidth = 0;
  uint32_t codeBlockHeight = 0;
  std::vector<uint32_t> codeBlockOffsets;

  // The code blocks across and down a block of width x height, 0 for a zero code-block size.
  uint64_t codeBlocksAcross(uint32_t width) const;
  uint64_t codeBlocksDown(uint32_t height) const;

  // Reads the band block at the stream's position for a block rectangle of width x height, within
  // available bytes (the band block's extent in the file): QV_STATUS_MG2_BAD_MARKER without FF AA;
  // QV_STATUS_MG2_READ_FAILED when short, when the counts sum past 256, for a zero code-block size, or
  // when the offsets cannot fit.
  QVStatusCode read(QVIOStreamInf &stream, uint32_t width, uint32_t height, uint64_t available);
  // QV_STATUS_MG2_WRITE_FAILED on a short write.
  QVStatusCode write(QVIOStreamInf &stream) const;
  // The bytes that precede the code-block offsets.
  uint64_t fixedSize() const { return 2 + MG2Format::kCodeLengths + symbolCount + 12; }
};

}  // namespace Quovane
