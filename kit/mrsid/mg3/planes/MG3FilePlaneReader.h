// The common part of the planeset readers of a file: the stream (owned), its buffer slots, the descriptor
// form, the storage-order walk of a scan with its count check, and the arena into which one subblock's
// planes are read. Every length and offset from the file is checked against the stream's length before it
// is used, so reads and allocations stay within what the file holds.
#pragma once

#include <memory>
#include <vector>

#include "QVIOStreamInf.h"
#include "mg3/container/MG3ImageInfo.h"
#include "mg3/container/MG3PlanesetPacket.h"
#include "mg3/planes/MG3PackedInteger.h"
#include "mg3/planes/MG3PlaneDescIter.h"
#include "mg3/planes/MG3PlaneReader.h"
#include "mg3/planes/MG3StreamBuffer.h"

namespace Quovane {

class MG3FilePlaneReader : public MG3PlaneReader {
 public:
  // What slot 0 holds while it walks the descriptors of a scan, so that the walk reads the file in a few
  // large pieces, not a piece per descriptor.
  static const uint32_t kScanSlotCapacity = 0x40000;

  ~MG3FilePlaneReader() override;

  QVStatusCode openStream() override;
  QVStatusCode closeStream() override;
  uint64_t getStreamLength() const override { return streamLength_; }

 protected:
  // A stored plane met by the walk: its slot, descriptor position and packed integer.
  struct Descriptor {
    MG3PlaneID id;
    uint32_t record;
    uint64_t position;
    MG3PackedInteger integer;
  };
  // Where one plane's bytes lie in the arena after a read.
  struct Placed {
    uint32_t record;
    uint64_t offset;
    uint32_t length;
    uint16_t value;
    bool raw;
  };

  // The stream is owned once the constructor has returned; slot 0 gets firstSlotCapacity, the others
  // slotCapacity.
  MG3FilePlaneReader(const MG3ImageInfo &info, const MG3PlanesetPacket &packet, QVIOStreamInf *stream,
                     bool hasPlaneValues, bool keepOpen, unsigned slotCount, uint32_t slotCapacity,
                     uint32_t firstSlotCapacity);

  // The next descriptor at the slot's position, consumed. A descriptor that neither is stored nor skips
  // anything gives QV_STATUS_MG3_READ_FAILED.
  QVStatusCode readDescriptor(MG3StreamBuffer &slot, MG3PackedInteger &out);
  // Walks the storage order from the slot's position: skips move the walk, and every stored plane is
  // handed to onPresent (which returns a status). Ends with QV_STATUS_MG3_READ_FAILED unless the slots
  // add up to the image's.
  template <typename OnPresent>
  QVStatusCode walk(MG3StreamBuffer &slot, OnPresent onPresent);
  // Reads one subblock's descriptors from the slot's position on, from the first plane's record to the
  // subblock's last: skips move the record, and every stored plane is handed to onPlane(record, integer),
  // which returns a status.
  template <typename OnPlane>
  QVStatusCode walkSubblock(MG3StreamBuffer &slot, const MG3PlaneID &first, OnPlane onPlane);
  // QV_STATUS_MG3_READ_FAILED unless [position, position + count) lies inside the stream.
  QVStatusCode checkExtent(uint64_t position, uint64_t count) const;
  // Room for count bytes (any count, 0 too) at the arena's offset `used`, keeping the bytes before it;
  // null only when out of memory.
  uint8_t *arenaAt(uint64_t used, uint64_t count);
  // Points the records at the placed planes.
  void publish(MG3PlaneDesc *records);
  // Where the planeset's data begin: just after the packet's 10-byte head.
  uint64_t dataStart() const { return static_cast<uint64_t>(packet_.getDataPosition()); }
  uint32_t recordsPerSubblock() const { return planesPerBand_ * bands_; }
  uint32_t recordOf(const MG3PlaneID &id) const { return uint32_t(id.band) * planesPerBand_ + id.plane; }

  const MG3ImageInfo &info_;
  const MG3PlanesetPacket &packet_;
  std::unique_ptr<QVIOStreamInf> stream_;
  const bool hasPlaneValues_;
  const bool keepOpen_;
  const bool longForm_;
  const uint32_t planesPerBand_;
  const uint32_t bands_;
  std::vector<std::unique_ptr<MG3StreamBuffer>> slots_;
  uint64_t streamLength_ = 0;
  bool lengthKnown_ = false;
  std::vector<Placed> placed_;
  std::unique_ptr<uint8_t[]> arena_;
  uint64_t arenaCapacity_ = 0;
};

// Inline, with the walks below: a scan calls them for every descriptor of the planeset.
inline QVStatusCode MG3FilePlaneReader::readDescriptor(MG3StreamBuffer &slot, MG3PackedInteger &out) {
  const uint8_t *bytes;
  uint32_t available;
  QVStatusCode status = slot.peek(*stream_, 10, bytes, available);
  if (status != QV_STATUS_SUCCESS) return status;
  status = out.parse(bytes, available, longForm_);
  // Running dry before the stream's end is a failed read, at its end inconsistent data.
  if (status == QV_STATUS_MG3_INCONSISTENT_DATA && lengthKnown_ && slot.position() + available < streamLength_)
    return QV_STATUS_MG3_READ_FAILED;
  if (status != QV_STATUS_SUCCESS) return status;
  if (!out.present && out.value == 0) return QV_STATUS_MG3_READ_FAILED;
  // A plane record holds 32-bit lengths; no plane of a planeset is that long.
  if (out.present && out.value > UINT32_MAX) return QV_STATUS_MG3_INCONSISTENT_DATA;
  slot.consume(out.size);
  return QV_STATUS_SUCCESS;
}

inline QVStatusCode MG3FilePlaneReader::checkExtent(uint64_t position, uint64_t count) const {
  if (!lengthKnown_ || position > streamLength_ || count > streamLength_ - position) return QV_STATUS_MG3_READ_FAILED;
  return QV_STATUS_SUCCESS;
}

template <typename OnPresent>
QVStatusCode MG3FilePlaneReader::walk(MG3StreamBuffer &slot, OnPresent onPresent) {
  MG3PlaneDescIter iter;
  if (!iter.init(info_, packet_.getOrderCode())) return QV_STATUS_MG3_BAD_REQUEST;
  uint64_t total;
  if (__builtin_mul_overflow(info_.getTotalSubblocks(), uint64_t(recordsPerSubblock()), &total))
    return QV_STATUS_MG3_INCONSISTENT_DATA;
  uint64_t covered = 0;
  // One record for the whole walk: the integer is parsed into it, never copied.
  Descriptor d;
  while (!iter.ended()) {
    d.position = slot.position();
    QVStatusCode status = readDescriptor(slot, d.integer);
    if (status != QV_STATUS_SUCCESS) return status;
    if (!d.integer.present) {
      iter.skip(d.integer.value);
      // A skip past the end stops the walk; the count below then fails.
      covered = d.integer.value > total - covered ? total + 1 : covered + d.integer.value;
      continue;
    }
    d.id = iter.current();
    d.record = iter.getRecord();
    status = onPresent(d);
    if (status != QV_STATUS_SUCCESS) return status;
    iter.next();
    ++covered;
  }
  return covered == total ? QV_STATUS_SUCCESS : QV_STATUS_MG3_READ_FAILED;
}

template <typename OnPlane>
QVStatusCode MG3FilePlaneReader::walkSubblock(MG3StreamBuffer &slot, const MG3PlaneID &first, OnPlane onPlane) {
  const uint32_t last = recordsPerSubblock();
  for (uint32_t record = recordOf(first); record < last;) {
    MG3PackedInteger integer;
    QVStatusCode status = readDescriptor(slot, integer);
    if (status != QV_STATUS_SUCCESS) return status;
    if (!integer.present) {
      record = integer.value >= last - record ? last : record + static_cast<uint32_t>(integer.value);
      continue;
    }
    status = onPlane(record, integer);
    if (status != QV_STATUS_SUCCESS) return status;
    ++record;
  }
  return QV_STATUS_SUCCESS;
}

// The reader of the planeset's layout (0 interleaved, 2 data-first, 3 raster-block) over the stream, which
// it then owns; null (the caller keeps the stream) for any other layout or when out of memory. Raster-block
// readers always use stream buffers.
MG3FilePlaneReader *createPlaneReader(const MG3ImageInfo &info, const MG3PlanesetPacket &packet, QVIOStreamInf *stream,
                                      bool hasPlaneValues, bool keepOpen, bool useStreamBuffers);

}  // namespace Quovane
