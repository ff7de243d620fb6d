// The packet database's object factory: the packet class for each type nibble, and the type names.
#pragma once

#include "mg3/container/MG3Packet.h"

namespace Quovane {

// A new packet of the class for the type's nibble (0, 1, 2, 4 or 7) over a clone of the type, owned by
// the caller. QV_STATUS_MG3_INVALID_STATE for every other type, which no class reads;
// QV_STATUS_MG3_OUT_OF_MEMORY when the packet cannot be allocated.
QVStatusCode createMG3Packet(const MG3PacketType &type, MG3Packet *&out);
// "Header", "Metadata", "Index", "Planeset", "Contents", "MG2Image", or null.
const char *mg3PacketTypeName(int32_t type);

}  // namespace Quovane
