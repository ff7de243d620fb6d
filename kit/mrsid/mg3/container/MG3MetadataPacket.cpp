#include "mg3/container/MG3MetadataPacket.h"

#include <memory>

#include "mg3/container/MG3BigEndian.h"
#include "mg3/container/MG3StreamRange.h"

namespace Quovane {

namespace {
const int64_t kLengthBytes = 4;
}

bool MG3MetadataPacket::holdsNoItem(int64_t payloadLength) {
  return payloadLength >= 0 && payloadLength < kLengthBytes;
}

MG3MetadataPacket::MG3MetadataPacket(MG3PacketType *type)
    : MG3Packet(type), positionKnown_(false), payloadPosition_(-1), payloadLength_(-1) {}

DBObject *MG3MetadataPacket::clone() const {
  std::unique_ptr<MG3MetadataPacket> copy(create(getPacketType()));
  return (copy && copy->bytes_.copyFrom(bytes_)) ? copy.release() : nullptr;
}

QVStatusCode MG3MetadataPacket::read(QVIOStreamInf &stream, int64_t payloadLength) {
  int64_t start, length;
  QVStatusCode status = MG3StreamRange::payload(stream, payloadLength, start, length);
  if (status != QV_STATUS_SUCCESS) return status;
  positionKnown_ = true;
  payloadPosition_ = start;
  payloadLength_ = payloadLength;
  // An empty packet, or one too short for the item's length, holds an item of no bytes; reading its
  // length would take the next packet's bytes.
  if (length < kLengthBytes) {
    bytes_.reset(nullptr, 0);
    return QV_STATUS_SUCCESS;
  }
  uint32_t n;
  if (!MG3BigEndian::readU32(stream, n)) return QV_STATUS_MG3_READ_FAILED;
  // n comes from the file; a length beyond the payload would read the next packets, and one beyond the
  // stream would ask for up to 4 GiB that no read can fill: the packet's own length is a claim too.
  if (n > length - kLengthBytes) return QV_STATUS_MG3_INCONSISTENT_DATA;
  status = MG3StreamRange::holds(stream, n);
  return status != QV_STATUS_SUCCESS ? status : bytes_.read(stream, n);
}

QVStatusCode MG3MetadataPacket::write(QVIOStreamInf &stream) {
  const uint32_t n = bytes_.size();
  const bool ok = MG3BigEndian::writeU32(stream, n) && (n == 0 || stream.write(bytes_.data(), n) == n);
  return ok ? QV_STATUS_SUCCESS : QV_STATUS_MG3_WRITE_FAILED;
}

bool MG3MetadataPacket::equals(const MG3Packet &other) const {
  const MG3MetadataPacket *o = dynamic_cast<const MG3MetadataPacket *>(&other);
  return o && other.getTypeId() == MG3PacketType::kMetadata && o->bytes_.equals(bytes_);
}

bool MG3MetadataPacket::getPayloadRange(int64_t &position, int64_t &length) const {
  if (!positionKnown_) return false;
  position = payloadPosition_;
  length = payloadLength_;
  return true;
}

}  // namespace Quovane
