/*
 * Reads planes whose value and data sit right behind their descriptor. scan walks the descriptors
 * and enters the first plane of subblocks in the store, seekToSubblock moves from such an entry to
 * a subblock further along the row, and readPlanes collects the planes of one subblock. Scanning
 * and seeking pass over plane data, while readPlanes copies it into the arena and publishes the
 * records at the end.
 */
#include "mg3/planes/MG3InterleavedPlaneReader.h"

#include "mg3/planes/MG3FilePlaneStore.h"

namespace Quovane {

// Without stream buffers a single slot of the minimum capacity serves every subband, and slotFor
// then picks slot 0.
MG3InterleavedPlaneReader::MG3InterleavedPlaneReader(const MG3ImageInfo &info, const MG3PlanesetPacket &packet,
                                                     QVIOStreamInf *stream, bool hasPlaneValues, bool keepOpen,
                                                     bool useStreamBuffers)
    : MG3FilePlaneReader(info, packet, stream, hasPlaneValues, keepOpen, useStreamBuffers ? info.getSubbandCount() : 1,
                         useStreamBuffers ? MG3StreamBuffer::kDefaultCapacity : MG3StreamBuffer::kMinimumCapacity,
                         useStreamBuffers ? MG3StreamBuffer::kDefaultCapacity : MG3StreamBuffer::kMinimumCapacity) {}

QVStatusCode MG3InterleavedPlaneReader::scan(MG3FilePlaneStore &store) {
  MG3StreamBuffer &slot = *slots_[0];
  if (!slot.setCapacity(kScanSlotCapacity)) return QV_STATUS_MG3_OUT_OF_MEMORY;
  slot.seek(dataStart());
  const uint64_t valueBytes = hasPlaneValues_ ? 2 : 0;
  // A copy the walk keeps in a register, where the field would be read again after every insert.
  const uint64_t length = knownLength();
  const auto onPresent = [&, length](uint64_t position, const MG3PackedInteger &integer, const MG3PlaneID *first,
                                     uint64_t &follow) -> QVStatusCode {
    // follow is the distance from the end of this descriptor to the next one. A 2-byte descriptor
    // at 100 with value 50 and plane values gives after = 102 and follow = 52, so the next lies at
    // 154.
    const uint64_t after = position + integer.size;
    follow = valueBytes + integer.value;
    // The plane's value and data must lie inside the file before anything relies on them.
    if (!isInside(after, follow, length)) return pastEnd(MG3Shortfall::kPlane, after, follow);
    // The position goes in twice because the descriptor's place serves as both, which lets a table
    // keep just one.
    return first ? store.insertPlane(*first, position, position) : QV_STATUS_SUCCESS;
  };
  return walk(slot, onPresent);
}

QVStatusCode MG3InterleavedPlaneReader::readPlanes(const MG3PlaneID &first, uint64_t, uint64_t secondPosition,
                                                   MG3PlaneDesc *records) {
  MG3StreamBuffer &slot = slotFor(first.subband);
  slot.seek(secondPosition);
  placed_.clear();
  uint64_t used = 0;
  const QVStatusCode walked =
      walkSubblock(slot, first, [&](uint32_t record, const MG3PackedInteger &integer) -> QVStatusCode {
        uint8_t valueBytes[2] = {0, 0};
        // Checked before arenaAt is asked for room, so a length that runs past the file is refused
        // before it costs memory.
        const uint64_t extent = (hasPlaneValues_ ? 2 : 0) + integer.value;
        QVStatusCode status = checkExtent(slot.position(), extent, MG3Shortfall::kPlane);
        if (status == QV_STATUS_SUCCESS && hasPlaneValues_) status = slot.read(*stream_, valueBytes, 2);
        if (status != QV_STATUS_SUCCESS) return status;
        uint8_t *data = arenaAt(used, integer.value);
        if (!data) return QV_STATUS_MG3_OUT_OF_MEMORY;
        status = slot.read(*stream_, data, integer.value);
        if (status != QV_STATUS_SUCCESS) return status;
        // Holds the offset in the arena, not the address just written to. The value is big-endian:
        // bytes 0x12, 0x34 make 0x1234, and it is 0 when the planeset has no plane values.
        placed_.push_back({record, used, static_cast<uint32_t>(integer.value),
                           static_cast<uint16_t>(valueBytes[0] << 8 | valueBytes[1]), integer.raw});
        used += integer.value;
        return QV_STATUS_SUCCESS;
      });
  if (walked != QV_STATUS_SUCCESS) return walked;
  // Left until the walk has succeeded, so a failure midway leaves the caller's records unwritten.
  publish(records);
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG3InterleavedPlaneReader::seekToSubblock(const MG3PlaneID &found, uint64_t descriptorPosition, uint64_t,
                                                       uint32_t wanted, MG3PlaneID &id, uint64_t &first,
                                                       uint64_t &second) {
  // Two zeros are what readForward takes for "not found". Its own positions arrive here by value
  // too, so clearing the outputs does not lose descriptorPosition.
  first = second = 0;
  if (found.subband >= info_.getSubbandCount()) return QV_STATUS_MG3_BAD_REQUEST;
  // The slot readPlanes then reads the wanted subblock's planes through.
  MG3StreamBuffer &slot = slotFor(found.subband);
  slot.seek(descriptorPosition);
  const uint64_t valueBytes = hasPlaneValues_ ? 2 : 0;
  bool reached = false;
  MG3PackedInteger integer;
  QVStatusCode status;
  if (wanted == found.subblock) {
    status = readDescriptor(slot, integer);
    reached = status == QV_STATUS_SUCCESS;
    id = found;
    second = descriptorPosition;
  } else {
    status = walkRow(slot, found, wanted, reached, id, second, integer, [&](const MG3PackedInteger &passed) {
      // Must come before the skip, because the extent is measured from the slot's position right
      // behind the descriptor.
      const QVStatusCode inside = checkExtent(slot.position(), valueBytes + passed.value, MG3Shortfall::kPlane);
      slot.skip(valueBytes + passed.value);
      return inside;
    });
  }
  if (status != QV_STATUS_SUCCESS || !reached) {
    // walkRow was handed second to fill, so it is cleared again to keep the pair at zero.
    second = 0;
    return status;
  }
  first = second;
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
