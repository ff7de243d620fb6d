/*
 * Reads, clones and compares the fixed head of a Planeset packet, leaving the stream at the plane
 * data and noting that position, while writing is not supported.
 */
#include "mg3/container/MG3PlanesetPacket.h"

#include "mg3/container/MG3BigEndian.h"

namespace Quovane {

DBObject *MG3PlanesetPacket::clone() const {
  MG3PlanesetPacket *copy = create(getPacketType());
  if (copy) {
    copy->orderCode_ = orderCode_;
    copy->layout_ = layout_;
    copy->dataSize_ = dataSize_;
  }
  return copy;
}

namespace {
// Order code, layout and data size.
const int64_t kHeadBytes = 10;
}  // namespace

QVStatusCode MG3PlanesetPacket::read(QVIOStreamInf &stream, int64_t payloadLength) {
  // Versions 0.0 and 0.1 are accepted.
  if (getVersionMajor() != 0 || getVersionMinor() > 1) return QV_STATUS_MG3_UNSUPPORTED_FORMAT;
  // A payload shorter than the head (an empty packet) would take its head from the next packet's bytes.
  if (payloadLength != -1 && payloadLength < kHeadBytes) return QV_STATUS_MG3_READ_FAILED;
  uint8_t order, layout;
  uint64_t size;
  if (!MG3BigEndian::readU8(stream, order) || !MG3BigEndian::readU8(stream, layout) ||
      !MG3BigEndian::readU64(stream, size))
    return QV_STATUS_MG3_READ_FAILED;
  const int64_t position = stream.tell();
  if (position < 0) return QV_STATUS_MG3_READ_FAILED;
  // Fields are assigned once everything has been read, so a failed read leaves the old values. A
  // head at 1000 gives a data position of 1010.
  orderCode_ = order;
  layout_ = layout;
  dataSize_ = size;
  dataPosition_ = position;
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG3PlanesetPacket::write(QVIOStreamInf &) { return QV_STATUS_MG3_NOT_IMPLEMENTED; }

QVStatusCode MG3PlanesetPacket::reservedOperation() { return QV_STATUS_MG3_NOT_IMPLEMENTED; }

// The data position and the identifiers are not compared, so a clone, which lacks the position,
// still equals its source.
bool MG3PlanesetPacket::equals(const MG3Packet &other) const {
  const MG3PlanesetPacket *o = dynamic_cast<const MG3PlanesetPacket *>(&other);
  return o && other.getTypeId() == MG3PacketType::kPlaneset && o->orderCode_ == orderCode_ && o->layout_ == layout_ &&
         o->dataSize_ == dataSize_;
}

}  // namespace Quovane
