#include "mg2/format/FileBand.h"

#include <algorithm>

#include "mg2/format/MG2FileSubbandInfo.h"
#include "mg2/format/MG2StreamIO.h"

namespace Quovane {

namespace {

// The smallest code block: its marker alone.
constexpr uint64_t kMinCodeBlock = 2;
// The most bytes a code block is counted with, so that its two trailing bytes still count in 32 bits.
// Only the last one of an image without metadata, which runs to the end of a file padded past 4 GiB,
// reaches it; its decoding takes what its symbols need.
constexpr uint64_t kLongestCodeBlock = UINT32_MAX - 2;

}  // namespace

QVStatusCode FileBand::read(QVIOStreamInf &stream, uint64_t offset, uint32_t width, uint32_t height) {
  if (offset >= end_) return QV_STATUS_MG2_READ_FAILED;
  if (!MG2StreamIO::seekTo(stream, offset)) return QV_STATUS_MG2_SEEK_FAILED;
  const QVStatusCode status = record_.read(stream, width, height, end_ - offset);
  if (status != QV_STATUS_SUCCESS) return status;
  uint64_t next = offset + record_.fixedSize() + 4 * uint64_t(record_.codeBlockOffsets.size());
  for (uint32_t codeBlock : record_.codeBlockOffsets) {
    if (codeBlock < next) return QV_STATUS_MG2_READ_FAILED;
    next = uint64_t(codeBlock) + kMinCodeBlock;
  }
  return next > end_ ? QV_STATUS_MG2_READ_FAILED : QV_STATUS_SUCCESS;
}

void FileBand::getCodeBlockSize(uint32_t &width, uint32_t &height) const {
  width = record_.codeBlockWidth;
  height = record_.codeBlockHeight;
}

uint32_t FileBand::getCodeBlockCount() const { return static_cast<uint32_t>(record_.codeBlockOffsets.size()); }

uint32_t FileBand::getCodeBlockLength(uint32_t index) const {
  const std::vector<uint32_t> &offsets = record_.codeBlockOffsets;
  const uint64_t next = index + 1 < offsets.size() ? offsets[index + 1] : end_;
  return static_cast<uint32_t>(std::min(next - offsets.at(index), kLongestCodeBlock));
}

QVStatusCode FileBand::readCodeBlock(uint32_t index, uint32_t size, const uint8_t *&data) {
  if (index >= record_.codeBlockOffsets.size() || size > uint64_t(getCodeBlockLength(index)) + 2)
    return QV_STATUS_MG2_READ_FAILED;
  return subband_.readBytes(record_.codeBlockOffsets[index], size, data);
}

}  // namespace Quovane
