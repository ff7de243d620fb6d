// How the kit tells its host why a call failed, where the host interface carries no status: as a Windows
// library tells its caller, by the thread's last error, on every status that says failure.
// ERROR_NOT_ENOUGH_MEMORY where the kit's failed allocations answer, ERROR_INTERNAL_ERROR where a fault
// answers (an unexpected exception of the runtime, or a setting that only a fault of the codec passes),
// and otherwise the code that a failed file call left during the host's call (the platform's file
// calls and the kit's file stream set it: ERROR_IO_DEVICE for a read that the device failed), or
// ERROR_INVALID_DATA, the neutral code of a file that is damaged, cut short or not MrSID, where none did.
// The host call's guard takes the host's own last error aside at the call's entry, so that a code an
// earlier call left is never told for this one. No allocator sets it, so an allocation that failed and
// was recovered from tells the host nothing.
#pragma once

#include "QVStatus.h"

namespace Quovane {

struct MrSIDLastError {
  // Whether the status is one that a failed allocation answers: the kit's own, the generation-3 decoding
  // objects', the metadata's, the filters' and the streams'.
  static bool isOutOfMemory(QVStatusCode status);
  // Whether the status is one that only a fault answers: an exception of the runtime other than a failed
  // allocation (the kit's generic status and the generation-2 reader's), or a memory-usage setting that
  // the decoder does not know, which the codec never passes.
  static bool isFault(QVStatusCode status);
  // The status, having told the host why the call failed when it says failure.
  static QVStatusCode told(QVStatusCode status);
};

}  // namespace Quovane
