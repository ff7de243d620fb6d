// Whether memory ran out during a codec call that failed, or the codec met a fault of its own. The host
// interface answers only failure (false, null, 0 rows); as a Windows library tells its caller why a call
// failed, the plug-ins set the thread's last error to ERROR_NOT_ENOUGH_MEMORY where an allocation failed
// and nothing recovered from it (a std::bad_alloc at their guard, an out-of-memory status of the kit at
// its top), and to ERROR_INTERNAL_ERROR where another exception of theirs ended the call. No allocator
// touches the last error, so an allocation that failed and was recovered from leaves nothing behind.
#pragma once

#include "win32layer.h"

class MemoryWatch {
 public:
  MemoryWatch() { SetLastError(ERROR_SUCCESS); }
  bool ranOut() const { return GetLastError() == ERROR_NOT_ENOUGH_MEMORY; }
  bool faulted() const { return GetLastError() == ERROR_INTERNAL_ERROR; }
  // What velim adds to the line that says the call failed: ": out of memory", ": a fault inside the
  // codec" (a fault of the read, not of memory), or nothing.
  const char *cause() const { return ranOut() ? ": out of memory" : faulted() ? ": a fault inside the codec" : ""; }
};
