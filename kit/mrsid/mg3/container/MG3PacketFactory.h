// The packet database's object factory: the packet class for each type nibble, and the type names.
#pragma once

#include "mg3/container/MG3Packet.h"

namespace Quovane {

// A new packet of the class for the type's nibble (0, 1, 2, 4 or 7) over a clone of the type; null for
// every other type and when out of memory.
MG3Packet *createMG3Packet(const MG3PacketType &type);
// "Header", "Metadata", "Index", "Planeset", "Contents", "MG2Image", or null.
const char *mg3PacketTypeName(int32_t type);

}  // namespace Quovane
