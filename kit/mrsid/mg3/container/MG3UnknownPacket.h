// A packet of type 0: its payload kept as raw bytes.
#pragma once

#include "mg3/container/MG3Bytes.h"
#include "mg3/container/MG3Packet.h"

namespace Quovane {

class MG3UnknownPacket : public MG3Packet {
 public:
  explicit MG3UnknownPacket(MG3PacketType *type) : MG3Packet(type) {}
  static MG3UnknownPacket *create(const MG3PacketType &type) { return createOver<MG3UnknownPacket>(type); }

  DBObject *clone() const override;
  // The payload must lie within the stream and below 4 GiB (QV_STATUS_MG3_INCONSISTENT_DATA), and must
  // be read whole (QV_STATUS_MG3_READ_FAILED).
  QVStatusCode read(QVIOStreamInf &stream, int64_t payloadLength) override;
  QVStatusCode write(QVIOStreamInf &stream) override;
  bool canWrite() const override { return false; }
  // The same type and the same bytes.
  bool equals(const MG3Packet &other) const override;

  uint32_t getLength() const { return bytes_.size(); }
  const uint8_t *getData() const { return bytes_.data(); }

 private:
  MG3Bytes bytes_;
};

}  // namespace Quovane
