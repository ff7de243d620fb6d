// The packet queries of an open MG3 container, as its metadata access and the editor ask them.
#pragma once

#include "mg3/container/MG3Packet.h"
#include "mg3/container/MG3PacketType.h"
#include "mg3/database/MG3List.h"

namespace Quovane {

class MG3PacketQueries {
 public:
  virtual ~MG3PacketQueries() {}
  // The single matching packet, loaded; null with QV_STATUS_SUCCESS when none or several match.
  virtual QVStatusCode findPacket(const MG3PacketType &templateType, MG3Packet *&out) = 0;
  // Every matching packet, loaded, appended in file order.
  virtual QVStatusCode findPackets(const MG3PacketType &templateType, MG3List<MG3Packet *> &out) = 0;
};

}  // namespace Quovane
