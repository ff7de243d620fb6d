/*
 * Keeps a payload as uninterpreted bytes, which read() fills after checking their length, clone()
 * duplicates and equals() compares.
 */
#include "mg3/container/MG3UnknownPacket.h"

#include <memory>

#include "mg3/container/MG3StreamRange.h"

namespace Quovane {

DBObject *MG3UnknownPacket::clone() const {
  std::unique_ptr<MG3UnknownPacket> copy(create(getPacketType()));
  // A failed copy is freed by the unique_ptr and gives null; on success the caller owns the clone.
  return (copy && copy->bytes_.copyFrom(bytes_)) ? copy.release() : nullptr;
}

QVStatusCode MG3UnknownPacket::read(QVIOStreamInf &stream, int64_t payloadLength) {
  int64_t start, length, available;
  QVStatusCode status = MG3StreamRange::payload(stream, payloadLength, start, length);
  // payload() does not compare an explicit length with the stream's end, so the bytes left are
  // measured separately.
  if (status == QV_STATUS_SUCCESS) status = MG3StreamRange::remaining(stream, available);
  if (status != QV_STATUS_SUCCESS) return status;
  // Sized by the file: refuse before allocating what the stream cannot hold.
  if (length > available || length > UINT32_MAX) return QV_STATUS_MG3_INCONSISTENT_DATA;
  return bytes_.read(stream, static_cast<uint32_t>(length));
}

QVStatusCode MG3UnknownPacket::write(QVIOStreamInf &) { return QV_STATUS_MG3_NOT_IMPLEMENTED; }

bool MG3UnknownPacket::equals(const MG3Packet &other) const {
  // A packet of another class gives null here and so compares unequal.
  const MG3UnknownPacket *o = dynamic_cast<const MG3UnknownPacket *>(&other);
  return o && other.getTypeId() == getTypeId() && o->bytes_.equals(bytes_);
}

}  // namespace Quovane
