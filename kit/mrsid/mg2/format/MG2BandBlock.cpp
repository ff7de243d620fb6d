/*
 * Reads and writes the record that precedes a band's code blocks: a marker, the code counts, as
 * many symbols as the counts add up to, a float with two sizes, then one 32-bit offset per code
 * block. Reading has to follow stream order, because the symbol sum fixes where the tail starts
 * and the block's rectangle fixes how many offsets follow. A failed read can leave fields partly
 * replaced, so the record is usable only after success.
 */
#include "mg2/format/MG2BandBlock.h"

#include <cstring>

#include "QVByteOrder.h"
#include "mg2/format/MG2StreamIO.h"

namespace Quovane {

namespace {

// The sum is formed in 64 bits so that sizes near 2^32 do not wrap; 100 samples in steps of 64
// give (100 + 63) / 64 = 2.
uint64_t ceilDivide(uint32_t size, uint32_t step) {
  return step == 0 ? 0 : (static_cast<uint64_t>(size) + step - 1) / step;
}

}  // namespace

uint64_t MG2BandBlock::codeBlocksAcross(uint32_t width) const { return ceilDivide(width, codeBlockWidth); }

uint64_t MG2BandBlock::codeBlocksDown(uint32_t height) const { return ceilDivide(height, codeBlockHeight); }

QVStatusCode MG2BandBlock::read(QVIOStreamInf &stream, uint32_t width, uint32_t height, uint64_t available) {
  uint8_t head[2 + MG2Format::kCodeLengths];
  if (!MG2StreamIO::readExact(stream, head, 2)) return QV_STATUS_MG2_READ_FAILED;
  if (head[0] != MG2Format::kMarkerLead || head[1] != MG2Format::kBandBlockMarker) {
    return QV_STATUS_MG2_BAD_MARKER;
  }
  if (!MG2StreamIO::readExact(stream, head + 2, MG2Format::kCodeLengths)) {
    return QV_STATUS_MG2_READ_FAILED;
  }
  std::memcpy(codeCounts, head + 2, MG2Format::kCodeLengths);
  symbolCount = 0;
  for (uint8_t count : codeCounts) symbolCount += count;
  // The sum must be checked before it becomes the length of the read into symbols, which holds
  // kMaxSymbols bytes.
  if (symbolCount > MG2Format::kMaxSymbols) return QV_STATUS_MG2_READ_FAILED;
  uint8_t tail[12];
  if (!MG2StreamIO::readExact(stream, symbols, symbolCount) || !MG2StreamIO::readExact(stream, tail, sizeof tail)) {
    return QV_STATUS_MG2_READ_FAILED;
  }
  const uint32_t factorBits = getUint32(tail, true);
  std::memcpy(&quantFactor, &factorBits, sizeof quantFactor);
  codeBlockWidth = getUint32(tail + 4, true);
  codeBlockHeight = getUint32(tail + 8, true);
  if (codeBlockWidth == 0 || codeBlockHeight == 0 || width == 0 || height == 0) {
    return QV_STATUS_MG2_READ_FAILED;
  }
  // Both factors are below 2^32, so the product cannot overflow 64 bits; the offsets must fit in
  // the band block's extent before anything is allocated for them.
  const uint64_t count = codeBlocksAcross(width) * codeBlocksDown(height);
  // Testing fixedSize() first keeps the subtraction from wrapping. With 10 symbols it is 2 + 16 +
  // 10 + 12 = 40, so 100 available bytes leave room for 15 offsets.
  if (fixedSize() > available || count > (available - fixedSize()) / 4) {
    return QV_STATUS_MG2_READ_FAILED;
  }
  codeBlockOffsets.resize(static_cast<size_t>(count));
  if (!MG2StreamIO::readUint32s(stream, codeBlockOffsets.data(), static_cast<uint32_t>(count))) {
    return QV_STATUS_MG2_READ_FAILED;
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG2BandBlock::write(QVIOStreamInf &stream) const {
  const uint8_t marker[2] = {MG2Format::kMarkerLead, MG2Format::kBandBlockMarker};
  uint32_t factorBits = 0;
  std::memcpy(&factorBits, &quantFactor, sizeof factorBits);
  // An oversized symbolCount fails before even the marker goes out, and the chain stops at the
  // first short write.
  bool written = symbolCount <= MG2Format::kMaxSymbols && MG2StreamIO::writeExact(stream, marker, 2) &&
                 MG2StreamIO::writeExact(stream, codeCounts, MG2Format::kCodeLengths) &&
                 MG2StreamIO::writeExact(stream, symbols, symbolCount) &&
                 MG2StreamIO::writeUint32(stream, factorBits) && MG2StreamIO::writeUint32(stream, codeBlockWidth) &&
                 MG2StreamIO::writeUint32(stream, codeBlockHeight);
  for (uint32_t offset : codeBlockOffsets) written = written && MG2StreamIO::writeUint32(stream, offset);
  return written ? QV_STATUS_SUCCESS : QV_STATUS_MG2_WRITE_FAILED;
}

}  // namespace Quovane
