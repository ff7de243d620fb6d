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
#include "mg3/planes/MG3Shortfall.h"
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
  // Where the last read that failed met the end of the stream; nothing when none did.
  const MG3Shortfall &getShortfall() const { return shortfall_; }

 protected:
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
  // handed to onPresent(position of its descriptor, its packed integer, the plane's id when it is the first
  // stored plane of its subblock or else null, out: the bytes that follow the integer before the next
  // descriptor), which returns a status. Ends with QV_STATUS_MG3_READ_FAILED unless the slots add up to
  // the image's.
  template <typename OnPresent>
  QVStatusCode walk(MG3StreamBuffer &slot, OnPresent onPresent);
  // Reads one subblock's descriptors from the slot's position on, from the first plane's record to the
  // subblock's last: skips move the record, and every stored plane is handed to onPlane(record, integer),
  // which returns a status.
  template <typename OnPlane>
  QVStatusCode walkSubblock(MG3StreamBuffer &slot, const MG3PlaneID &first, OnPlane onPlane);
  // From the stored plane found, whose descriptor stands at the slot's position, reads descriptors forward
  // along found's row of subblocks to the first stored plane of subblock wanted: its id, the position of
  // its descriptor and the descriptor itself (consumed) when reached; reached false when the row ends
  // first. onPassed(integer) is handed every stored plane passed, found's among them, and returns a status.
  template <typename OnPassed>
  QVStatusCode walkRow(MG3StreamBuffer &slot, const MG3PlaneID &found, uint32_t wanted, bool &reached, MG3PlaneID &id,
                       uint64_t &position, MG3PackedInteger &integer, OnPassed onPassed);
  // QV_STATUS_MG3_READ_FAILED unless [position, position + count) lies inside the stream; the bytes
  // past its end are noted as needed for `need`.
  QVStatusCode checkExtent(uint64_t position, uint64_t count, MG3Shortfall::Need need);
  // Notes that the read needed count bytes from position for `need`, past the end of the stream;
  // QV_STATUS_MG3_READ_FAILED.
  QVStatusCode pastEnd(MG3Shortfall::Need need, uint64_t position, uint64_t count);
  // Whether [position, position + count) lies inside the first `length` bytes.
  static bool isInside(uint64_t position, uint64_t count, uint64_t length) {
    return position <= length && count <= length - position;
  }
  // The stream's length as far as it is known: 0 before it is measured, when nothing lies inside it.
  uint64_t knownLength() const { return lengthKnown_ ? streamLength_ : 0; }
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
  MG3Shortfall shortfall_;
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
  if (status == QV_STATUS_MG3_INCONSISTENT_DATA && lengthKnown_) {
    // Running dry before the stream's end is a failed read; at its end the descriptor is cut.
    if (slot.position() + available < streamLength_) return QV_STATUS_MG3_READ_FAILED;
    pastEnd(MG3Shortfall::kDescriptor, slot.position(), uint64_t(available) + 1);
  }
  if (status != QV_STATUS_SUCCESS) return status;
  if (!out.present && out.value == 0) return QV_STATUS_MG3_READ_FAILED;
  // A plane record holds 32-bit lengths; no plane of a planeset is that long.
  if (out.present && out.value > UINT32_MAX) return QV_STATUS_MG3_INCONSISTENT_DATA;
  slot.consume(out.size);
  return QV_STATUS_SUCCESS;
}

inline QVStatusCode MG3FilePlaneReader::checkExtent(uint64_t position, uint64_t count, MG3Shortfall::Need need) {
  if (!lengthKnown_) return QV_STATUS_MG3_READ_FAILED;
  return isInside(position, count, streamLength_) ? QV_STATUS_SUCCESS : pastEnd(need, position, count);
}

template <typename OnPresent>
QVStatusCode MG3FilePlaneReader::walk(MG3StreamBuffer &slot, OnPresent onPresent) {
  MG3PlaneDescIter iter;
  if (!iter.init(info_, packet_.getOrderCode())) return QV_STATUS_MG3_BAD_REQUEST;
  const uint64_t perSubblock = recordsPerSubblock();
  uint64_t total;
  if (__builtin_mul_overflow(info_.getTotalSubblocks(), perSubblock, &total)) return QV_STATUS_MG3_INCONSISTENT_DATA;
  // The walk counts the slots of the storage order it has passed; the iterator is moved only to name the
  // first stored plane of a subblock, once a subblock, which keeps the walk of each descriptor short.
  uint64_t covered = 0, iterated = 0, nextSubblock = 0;
  MG3PlaneID first;
  // One descriptor at position: false once the walk must stop, with status set.
  const auto step = [&](uint64_t position, const MG3PackedInteger &integer, uint64_t &follow,
                        QVStatusCode &status) -> bool {
    if (!integer.present) {
      // A skip past the end stops the walk; the count below then fails.
      covered = integer.value > total - covered ? total + 1 : covered + integer.value;
      follow = 0;
      return true;
    }
    const MG3PlaneID *named = nullptr;
    if (covered >= nextSubblock) {
      iter.skip(covered - iterated);
      iterated = covered;
      first = iter.current();
      named = &first;
      nextSubblock = covered - iter.getRecord() + perSubblock;
    }
    status = onPresent(position, integer, named, follow);
    ++covered;
    return status == QV_STATUS_SUCCESS;
  };
  QVStatusCode status = QV_STATUS_SUCCESS;
  const uint32_t margin = MG3PackedInteger::kMaxBytes + 2;
  while (covered < total) {
    const uint8_t *bytes;
    uint32_t available;
    status = slot.peek(*stream_, margin, bytes, available);
    if (status != QV_STATUS_SUCCESS) return status;
    const uint64_t base = slot.position();
    uint64_t follow = 0;
    if (available < margin) {
      // The last few bytes of the stream: one descriptor at a time, with the end in view.
      MG3PackedInteger integer;
      status = readDescriptor(slot, integer);
      if (status != QV_STATUS_SUCCESS) return status;
      if (!step(base, integer, follow, status)) return status;
      slot.skip(follow);
      continue;
    }
    // Every descriptor that starts far enough from the window's end to lie in it whole is parsed in place.
    const uint64_t last = available - margin;
    uint64_t at = 0;
    while (at <= last && covered < total) {
      // A longer integer is parsed into a record of its own, so that this one, whose address never leaves
      // the loop, stays in registers.
      MG3PackedInteger integer;
      if (!integer.parseShort(bytes + at)) {
        MG3PackedInteger longer;
        status = longer.parse(bytes + at, available - at, longForm_);
        if (status != QV_STATUS_SUCCESS) return status;
        integer = longer;
      }
      if (!integer.present && integer.value == 0) return QV_STATUS_MG3_READ_FAILED;
      // A plane record holds 32-bit lengths; no plane of a planeset is that long.
      if (integer.present && integer.value > UINT32_MAX) return QV_STATUS_MG3_INCONSISTENT_DATA;
      if (!step(base + at, integer, follow, status)) return status;
      at += integer.size + follow;
    }
    slot.seek(base + at);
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

template <typename OnPassed>
QVStatusCode MG3FilePlaneReader::walkRow(MG3StreamBuffer &slot, const MG3PlaneID &found, uint32_t wanted, bool &reached,
                                         MG3PlaneID &id, uint64_t &position, MG3PackedInteger &integer,
                                         OnPassed onPassed) {
  reached = false;
  if (found.subband >= info_.getSubbandCount()) return QV_STATUS_MG3_BAD_REQUEST;
  const uint32_t across = info_.entry(found.subband).columns;
  if (across == 0) return QV_STATUS_MG3_BAD_REQUEST;
  // The subblocks of one row follow each other in storage order; the walk ends with the row.
  const uint64_t rowEnd = (uint64_t(found.subblock) / across + 1) * across;
  const uint64_t perSubblock = recordsPerSubblock();
  uint64_t subblock = found.subblock, record = recordOf(found);
  bool atFound = true;
  while (subblock < rowEnd && subblock <= wanted) {
    const uint64_t at = slot.position();
    QVStatusCode status = readDescriptor(slot, integer);
    if (status != QV_STATUS_SUCCESS) return status;
    if (!integer.present && atFound) return QV_STATUS_MG3_INCONSISTENT_DATA;
    if (integer.present && subblock == wanted && !atFound) {
      reached = true;
      id = MG3PlaneID(found.subband, static_cast<uint32_t>(subblock), static_cast<uint16_t>(record / planesPerBand_),
                      static_cast<uint8_t>(record % planesPerBand_));
      position = at;
      return QV_STATUS_SUCCESS;
    }
    atFound = false;
    uint64_t step = 1;
    if (integer.present) {
      status = onPassed(integer);
      if (status != QV_STATUS_SUCCESS) return status;
    } else {
      step = integer.value;
    }
    // Records and subblocks move on together; a skip of any length is one division.
    const uint64_t moved = record + step;
    subblock += moved / perSubblock;
    record = moved % perSubblock;
  }
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
