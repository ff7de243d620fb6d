#include "mg3/container/MG3PacketFactory.h"

#include "mg3/container/MG3HeaderPacket.h"
#include "mg3/container/MG3MG2Packet.h"
#include "mg3/container/MG3MetadataPacket.h"
#include "mg3/container/MG3PlanesetPacket.h"
#include "mg3/container/MG3UnknownPacket.h"

namespace Quovane {

MG3Packet *createMG3Packet(const MG3PacketType &type) {
  if (type.getType() < 0) return nullptr;
  switch (type.getType() & 0x0F) {
    case 0:
      return MG3UnknownPacket::create(type);
    case 1:
      return MG3HeaderPacket::create(type);
    case 2:
      return MG3MetadataPacket::create(type);
    case 4:
      return MG3PlanesetPacket::create(type);
    case 7:
      return MG3MG2Packet::create(type);
    default:
      return nullptr;
  }
}

const char *mg3PacketTypeName(int32_t type) {
  switch (type) {
    case 1:
      return "Header";
    case 2:
      return "Metadata";
    case 3:
      return "Index";
    case 4:
      return "Planeset";
    case 6:
      return "Contents";
    case 7:
      return "MG2Image";
    default:
      return nullptr;
  }
}

}  // namespace Quovane
