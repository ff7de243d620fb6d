// Base of the MG3 packet classes: a database object whose type is an MG3 packet header.
#pragma once

#include <new>

#include "mg3/container/MG3PacketType.h"
#include "mg3/database/DBObject.h"

namespace Quovane {

class MG3Packet : public DBObject {
 public:
  explicit MG3Packet(MG3PacketType *type) : DBObject(type) {}

  virtual bool equals(const MG3Packet &other) const = 0;

  const MG3PacketType &getPacketType() const { return static_cast<const MG3PacketType &>(getObjectType()); }
  int32_t getTypeId() const { return getPacketType().getType(); }
  uint8_t getVersionMajor() const { return getPacketType().getVersionMajor(); }
  uint8_t getVersionMinor() const { return getPacketType().getVersionMinor(); }

 protected:
  // A new packet of class P over a clone of the type, or null when either cannot be allocated.
  template <typename P>
  static P *createOver(const MG3PacketType &type) {
    MG3PacketType *copy = static_cast<MG3PacketType *>(type.clone());
    if (!copy) return nullptr;
    P *packet = new (std::nothrow) P(copy);
    if (!packet) delete copy;
    return packet;
  }
};

}  // namespace Quovane
