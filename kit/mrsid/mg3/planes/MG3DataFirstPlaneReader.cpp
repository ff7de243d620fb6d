/*
 * Scans and reads planesets whose plane bytes lie apart from their descriptors. The scan walks the
 * table while a running sum of plane sizes tells where each plane's bytes lie, and gives the store
 * a data position and a descriptor position per subblock. Those two come back as the arguments of
 * readPlanes() and seekToSubblock(), which resume the same sum from there. The stream must have
 * been opened once before, since the extent checks fail until its length is known.
 */
#include "mg3/planes/MG3DataFirstPlaneReader.h"

#include "mg3/planes/MG3FilePlaneStore.h"

namespace Quovane {

// With stream buffers and 13 subbands this makes 14 slots; without them there are two, and all
// subbands share slot 1.
MG3DataFirstPlaneReader::MG3DataFirstPlaneReader(const MG3ImageInfo &info, const MG3PlanesetPacket &packet,
                                                 QVIOStreamInf *stream, bool hasPlaneValues, bool keepOpen,
                                                 bool useStreamBuffers)
    : MG3FilePlaneReader(info, packet, stream, hasPlaneValues, keepOpen,
                         1 + (useStreamBuffers ? info.getSubbandCount() : 1),
                         useStreamBuffers ? MG3StreamBuffer::kDefaultCapacity : MG3StreamBuffer::kMinimumCapacity,
                         MG3StreamBuffer::kDefaultCapacity) {}

QVStatusCode MG3DataFirstPlaneReader::scan(MG3FilePlaneStore &store) { return scanBlock(store, dataStart()); }

QVStatusCode MG3DataFirstPlaneReader::scanBlock(MG3FilePlaneStore &store, uint64_t start) {
  MG3StreamBuffer &slot = *slots_[0];
  if (!slot.setCapacity(kScanSlotCapacity)) return QV_STATUS_MG3_OUT_OF_MEMORY;
  slot.seek(start);
  // The table offset counts from 10 bytes before the block; the short offset of minor version 0 also
  // counts the packet header as the kit writes it.
  const unsigned offsetBytes = packet_.getVersionMinor() != 0 ? 8 : 4;
  uint8_t raw[8];
  QVStatusCode status = checkExtent(start, offsetBytes, MG3Shortfall::kTableOffset);
  if (status == QV_STATUS_SUCCESS) status = slot.read(*stream_, raw, offsetBytes);
  if (status != QV_STATUS_SUCCESS) return status;
  uint64_t offset = 0;
  // The offset is stored big-endian, most significant byte first.
  for (unsigned i = 0; i < offsetBytes; ++i) offset = offset << 8 | raw[i];
  const uint64_t headerBytes = offsetBytes == 4 ? uint64_t(packet_.getPacketType().headerSizeAsWritten()) : 0;
  const uint64_t dataStart = start + offsetBytes;
  // These tests come before the arithmetic below, so that neither subtraction can wrap and the sum
  // cannot overflow.
  if (start < 10 || offset < headerBytes || offset - headerBytes > UINT64_MAX - (start - 10))
    return QV_STATUS_MG3_READ_FAILED;
  // With an 8-byte offset, start 110 and offset 60 put the table at 160; the data area then runs
  // from 118 to 160.
  const uint64_t table = start - 10 + (offset - headerBytes);
  if (table < dataStart || checkExtent(table, 0, MG3Shortfall::kDescriptorTable) != QV_STATUS_SUCCESS)
    return QV_STATUS_MG3_READ_FAILED;

  slot.seek(table);
  uint64_t data = dataStart;
  const uint64_t valueBytes = hasPlaneValues_ ? 2 : 0;
  const auto onPresent = [&](uint64_t position, const MG3PackedInteger &integer, const MG3PlaneID *first,
                             uint64_t &follow) -> QVStatusCode {
    // Descriptors follow each other directly in the table, so the walk has no bytes to pass
    // between them.
    follow = 0;
    // Every plane's value and data must lie in the data area, before the table.
    const uint64_t extent = valueBytes + integer.value;
    // data starts at or before the table and grows only by extents that passed this test, so table
    // - data cannot wrap.
    if (extent > table - data) return QV_STATUS_MG3_READ_FAILED;
    // The position is recorded before data moves on, so it points at the plane's value, or at its
    // bytes when there are no values.
    const QVStatusCode inserted = first ? store.insertPlane(*first, data, position) : QV_STATUS_SUCCESS;
    data += extent;
    return inserted;
  };
  return walk(slot, onPresent);
}

QVStatusCode MG3DataFirstPlaneReader::readPlanes(const MG3PlaneID &first, uint64_t firstPosition,
                                                 uint64_t secondPosition, MG3PlaneDesc *records) {
  MG3StreamBuffer &table = *slots_[0];
  table.seek(secondPosition);
  placed_.clear();
  const uint64_t valueBytes = hasPlaneValues_ ? 2 : 0;
  uint64_t total = 0;
  const QVStatusCode walked =
      walkSubblock(table, first, [&](uint32_t record, const MG3PackedInteger &integer) -> QVStatusCode {
        // Offsets point past the value: with values, planes of 5 and 3 bytes get offsets 2 and 9,
        // and total ends at 12.
        placed_.push_back({record, total + valueBytes, static_cast<uint32_t>(integer.value), 0, integer.raw});
        total += valueBytes + integer.value;
        // Checking the growing total for each plane bounds it by the file's length before the
        // arena is sized from it.
        return checkExtent(firstPosition, total, MG3Shortfall::kPlane);
      });
  if (walked != QV_STATUS_SUCCESS) return walked;
  uint8_t *bytes = arenaAt(0, total);
  if (!bytes) return QV_STATUS_MG3_OUT_OF_MEMORY;
  MG3StreamBuffer &data = dataSlotFor(first.subband);
  data.seek(firstPosition);
  const QVStatusCode status = data.read(*stream_, bytes, total);
  if (status != QV_STATUS_SUCCESS) return status;
  if (hasPlaneValues_)
    for (Placed &p : placed_) p.value = static_cast<uint16_t>(bytes[p.offset - 2] << 8 | bytes[p.offset - 1]);
  publish(records);
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG3DataFirstPlaneReader::seekToSubblock(const MG3PlaneID &found, uint64_t descriptorPosition,
                                                     uint64_t dataPosition, uint32_t wanted, MG3PlaneID &id,
                                                     uint64_t &first, uint64_t &second) {
  first = second = 0;
  if (found.subband >= info_.getSubbandCount()) return QV_STATUS_MG3_BAD_REQUEST;
  // This case is answered here because walkRow() never reports the plane it starts from, only
  // later ones.
  if (wanted == found.subblock) {
    id = found;
    first = dataPosition;
    second = descriptorPosition;
    return QV_STATUS_SUCCESS;
  }
  const uint64_t valueBytes = hasPlaneValues_ ? 2 : 0;
  MG3StreamBuffer &table = *slots_[0];
  table.seek(descriptorPosition);
  uint64_t data = dataPosition;
  bool reached;
  MG3PackedInteger integer;
  // The sum includes found's own plane: from data position 1000, passing planes of 20 and 30 bytes
  // with values gives 1054. A wanted subblock before found's reads nothing and leaves both
  // positions 0.
  const QVStatusCode status =
      walkRow(table, found, wanted, reached, id, second, integer, [&](const MG3PackedInteger &passed) {
        data += valueBytes + passed.value;
        return QV_STATUS_SUCCESS;
      });
  if (status != QV_STATUS_SUCCESS || !reached) {
    second = 0;
    return status;
  }
  first = data;
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
