#include "mg3/container/MG3MG2Packet.h"

#include "interface/MrSIDMagic.h"
#include "mg3/container/MG3StreamRange.h"

namespace Quovane {

namespace {
// The magic, then the version bytes: four of them in either generation's file header.
const int64_t kFileHeadBytes = int64_t(sizeof kMrSIDMagic) + 4;
}  // namespace

bool MG3MG2Packet::holdsNoImage(int64_t payloadLength) { return payloadLength >= 0 && payloadLength < kFileHeadBytes; }

DBObject *MG3MG2Packet::clone() const {
  MG3MG2Packet *copy = create(getPacketType());
  if (copy) {
    copy->dataStart_ = dataStart_;
    copy->dataEnd_ = dataEnd_;
  }
  return copy;
}

QVStatusCode MG3MG2Packet::read(QVIOStreamInf &stream, int64_t payloadLength) {
  int64_t start, length;
  QVStatusCode status = MG3StreamRange::payload(stream, payloadLength, start, length);
  // The window handed out over the payload is all the generation-2 reader knows of the file: a length past
  // the end would let the block tables it sizes reach beyond what the file holds.
  if (status == QV_STATUS_SUCCESS) status = MG3StreamRange::holds(stream, static_cast<uint64_t>(length));
  if (status != QV_STATUS_SUCCESS) return status;
  dataStart_ = start;
  dataEnd_ = start + length;
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG3MG2Packet::write(QVIOStreamInf &) { return QV_STATUS_MG3_NOT_IMPLEMENTED; }

bool MG3MG2Packet::equals(const MG3Packet &other) const {
  const MG3MG2Packet *o = dynamic_cast<const MG3MG2Packet *>(&other);
  return o && other.getTypeId() == MG3PacketType::kMG2Image && o->dataStart_ == dataStart_ && o->dataEnd_ == dataEnd_;
}

}  // namespace Quovane
