// How the kit tells its host why a call failed, where the host interface carries no status: as a Windows
// library tells its caller, the thread's last error becomes ERROR_NOT_ENOUGH_MEMORY when a status that
// the kit's failed allocations answer leaves the kit, and ERROR_INTERNAL_ERROR when one that an
// unexpected exception of the runtime answers does. No allocator sets it, so an allocation that failed
// and was recovered from tells the host nothing; every other status leaves the last error as it was.
#pragma once

#include "QVStatus.h"

namespace Quovane {

struct MrSIDLastError {
  // Whether the status is one that a failed allocation answers: the kit's own, the generation-3 decoding
  // objects', the metadata's, the filters' and the streams'.
  static bool isOutOfMemory(QVStatusCode status);
  // Whether the status is one that an exception of the runtime other than a failed allocation answers:
  // the kit's generic one and the generation-2 reader's and decoder's.
  static bool isFault(QVStatusCode status);
  // The status, having told the host when it says that memory ran out or that the kit met a fault.
  static QVStatusCode told(QVStatusCode status);
};

}  // namespace Quovane
