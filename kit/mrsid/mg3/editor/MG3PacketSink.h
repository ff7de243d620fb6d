// Receives the packets of metadata edits one by one, in place of a packet database. Callers implement it.
#pragma once

#include <cstdint>

#include "QVStatus.h"
#include "mg3/container/MG3Packet.h"

namespace Quovane {

class MG3PacketSink {
 public:
  virtual ~MG3PacketSink() {}
  // The packet is borrowed for the call; length is the byte count of the item it holds.
  virtual QVStatusCode addPacket(MG3Packet &packet, uint32_t length) = 0;
};

}  // namespace Quovane
