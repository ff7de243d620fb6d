// A Metadata packet (type 2): one metadata item, its length n and its bytes, held in memory, and the
// range of the payload it was read from.
#pragma once

#include "mg3/container/MG3Bytes.h"
#include "mg3/container/MG3Packet.h"

namespace Quovane {

class MG3MetadataPacket : public MG3Packet {
 public:
  explicit MG3MetadataPacket(MG3PacketType *type);
  static MG3MetadataPacket *create(const MG3PacketType &type) { return createOver<MG3MetadataPacket>(type); }
  // Whether a payload of that length, 0 to 3 bytes, is too short for an item's length: a file's packet
  // of that length holds no item.
  static bool holdsNoItem(int64_t payloadLength);

  DBObject *clone() const override;
  // n must fit the payload (QV_STATUS_MG3_INCONSISTENT_DATA), so that no allocation exceeds what the
  // file holds. A payload too short for n is an item of no bytes.
  QVStatusCode read(QVIOStreamInf &stream, int64_t payloadLength) override;
  QVStatusCode write(QVIOStreamInf &stream) override;
  // The same type and the same bytes.
  bool equals(const MG3Packet &other) const override;

  const uint8_t *getData() const { return bytes_.data(); }
  uint32_t getLength() const { return bytes_.size(); }
  // Takes over an array allocated with new[].
  void setData(uint8_t *data, uint32_t length) { bytes_.reset(data, length); }
  // False when the packet was not read from a stream.
  bool getPayloadRange(int64_t &position, int64_t &length) const;

 private:
  MG3Bytes bytes_;
  bool positionKnown_;
  int64_t payloadPosition_;
  int64_t payloadLength_;
};

}  // namespace Quovane
