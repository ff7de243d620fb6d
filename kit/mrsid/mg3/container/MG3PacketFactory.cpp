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
    case MG3PacketType::kNone:
      return MG3UnknownPacket::create(type);
    case MG3PacketType::kHeader:
      return MG3HeaderPacket::create(type);
    case MG3PacketType::kMetadata:
      return MG3MetadataPacket::create(type);
    case MG3PacketType::kPlaneset:
      return MG3PlanesetPacket::create(type);
    case MG3PacketType::kMG2Image:
      return MG3MG2Packet::create(type);
    default:
      return nullptr;
  }
}

const char *mg3PacketTypeName(int32_t type) {
  switch (type) {
    case MG3PacketType::kHeader:
      return "Header";
    case MG3PacketType::kMetadata:
      return "Metadata";
    case MG3PacketType::kIndex:
      return "Index";
    case MG3PacketType::kPlaneset:
      return "Planeset";
    case MG3PacketType::kContents:
      return "Contents";
    case MG3PacketType::kMG2Image:
      return "MG2Image";
    default:
      return nullptr;
  }
}

}  // namespace Quovane
