/*
 * Maps a packet type to a newly created packet object and to a printable name; the two cover
 * different sets, as Index and Contents have a name but no class, and type 0 a class but no name.
 */
#include "mg3/container/MG3PacketFactory.h"

#include "mg3/container/MG3HeaderPacket.h"
#include "mg3/container/MG3MG2Packet.h"
#include "mg3/container/MG3MetadataPacket.h"
#include "mg3/container/MG3PlanesetPacket.h"
#include "mg3/container/MG3UnknownPacket.h"

namespace Quovane {

QVStatusCode createMG3Packet(const MG3PacketType &type, MG3Packet *&out) {
  out = nullptr;
  // Negative types must be refused before the mask: -16 & 0x0F is 0 and would pass for an unknown
  // packet.
  if (type.getType() < 0) return QV_STATUS_MG3_INVALID_STATE;
  switch (type.getType() & 0x0F) {
    case MG3PacketType::kNone:
      out = MG3UnknownPacket::create(type);
      break;
    case MG3PacketType::kHeader:
      out = MG3HeaderPacket::create(type);
      break;
    case MG3PacketType::kMetadata:
      out = MG3MetadataPacket::create(type);
      break;
    case MG3PacketType::kPlaneset:
      out = MG3PlanesetPacket::create(type);
      break;
    case MG3PacketType::kMG2Image:
      out = MG3MG2Packet::create(type);
      break;
    default:
      return QV_STATUS_MG3_INVALID_STATE;
  }
  return out ? QV_STATUS_SUCCESS : QV_STATUS_MG3_OUT_OF_MEMORY;
}

// Compares the whole value, without the mask used above, so 18 has no name although its low four
// bits are those of Metadata.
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
