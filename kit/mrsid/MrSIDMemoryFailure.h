// How the kit tells its host that a call failed for want of memory, where the host interface carries no
// status: as a Windows library tells its caller why, the thread's last error becomes
// ERROR_NOT_ENOUGH_MEMORY when a status that the kit's failed allocations answer leaves the kit. No
// allocator sets it, so an allocation that failed and was recovered from tells the host nothing.
#pragma once

#include "QVStatus.h"

namespace Quovane {

struct MrSIDMemoryFailure {
  // Whether the status is one that a failed allocation answers: the kit's own, the generation-3 decoding
  // objects', the generation-2 decoder's (an exception of the runtime's allocator), the filters' and the
  // streams'.
  static bool isOutOfMemory(QVStatusCode status);
  // The status, having told the host when it says that memory ran out.
  static QVStatusCode told(QVStatusCode status);
};

}  // namespace Quovane
