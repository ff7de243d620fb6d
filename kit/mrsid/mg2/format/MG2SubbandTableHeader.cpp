/*
 * Converts subband table heads and block entries between their big-endian stream form and memory.
 * A table is written in two passes: the head's write reserves room for blockCount entries, and
 * MG2BlockEntry::write later fills them at positions that entryPosition gives. Both passes have to
 * use the same band count, because it sets the entry size.
 */
#include "mg2/format/MG2SubbandTableHeader.h"

#include <cstring>

#include "QVByteOrder.h"
#include "mg2/format/MG2Format.h"
#include "mg2/format/MG2StreamIO.h"

namespace Quovane {

QVStatusCode MG2SubbandTableHeader::read(QVIOStreamInf &stream) {
  uint8_t bytes[kHeaderSize];
  // The marker is read alone, so a wrong one is reported as such even when the stream ends right
  // after it. The fields change only once the whole head has arrived.
  if (!MG2StreamIO::readExact(stream, bytes, 2)) return QV_STATUS_MG2_READ_FAILED;
  if (bytes[0] != MG2Format::kMarkerLead || bytes[1] != MG2Format::kSubbandTableMarker) {
    return QV_STATUS_MG2_BAD_MARKER;
  }
  if (!MG2StreamIO::readExact(stream, bytes + 2, kHeaderSize - 2)) return QV_STATUS_MG2_READ_FAILED;
  ditherColumn = bytes[2];
  ditherRow = bytes[3];
  blockCount = getUint32(bytes + 4, true);
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG2SubbandTableHeader::write(QVIOStreamInf &stream, uint32_t bands) const {
  uint8_t bytes[kHeaderSize] = {MG2Format::kMarkerLead, MG2Format::kSubbandTableMarker, ditherColumn, ditherRow};
  putUint32(bytes + 4, blockCount, true);
  if (!MG2StreamIO::writeExact(stream, bytes, kHeaderSize)) return QV_STATUS_MG2_WRITE_FAILED;
  uint8_t filler[64];
  std::memset(filler, 0xFF, sizeof filler);
  // Ten blocks of 3 bands need 280 bytes, written as four chunks of 64 and one of 24.
  for (uint64_t left = blockCount * entrySize(bands); left > 0;) {
    const uint32_t chunk = left < sizeof filler ? static_cast<uint32_t>(left) : sizeof filler;
    if (!MG2StreamIO::writeExact(stream, filler, chunk)) return QV_STATUS_MG2_READ_FAILED;
    left -= chunk;
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG2BlockEntry::read(QVIOStreamInf &stream, uint32_t bands) {
  // Checked before the resize so that the band count cannot drive a large allocation.
  if (bands > MG2Format::kMaxBands) return QV_STATUS_MG2_READ_FAILED;
  bandOffsets.resize(bands);
  uint32_t values[4];
  if (!MG2StreamIO::readUint32s(stream, bandOffsets.data(), bands) || !MG2StreamIO::readUint32s(stream, values, 4)) {
    return QV_STATUS_MG2_READ_FAILED;
  }
  rect = MG2BlockRect{values[0], values[1], values[2], values[3]};
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG2BlockEntry::write(QVIOStreamInf &stream) const {
  bool written = true;
  // After the first failure the && skips the remaining writes, so nothing lands at a shifted
  // position.
  for (uint32_t offset : bandOffsets) written = written && MG2StreamIO::writeUint32(stream, offset);
  const uint32_t values[4] = {rect.left, rect.top, rect.right, rect.bottom};
  for (uint32_t value : values) written = written && MG2StreamIO::writeUint32(stream, value);
  return written ? QV_STATUS_SUCCESS : QV_STATUS_MG2_WRITE_FAILED;
}

uint32_t MG2BlockEntry::firstBandOffset() const {
  for (uint32_t offset : bandOffsets) {
    if (offset != 0) return offset;
  }
  return 0;
}

}  // namespace Quovane
