// Whether memory ran out during a codec call that failed. The host interface answers only failure
// (false, null, 0 rows); as a Windows library tells its caller why a call failed, the plug-ins set the
// thread's last error to ERROR_NOT_ENOUGH_MEMORY where an allocation failed and nothing recovered from
// it: a std::bad_alloc at their guard, an out-of-memory status of the kit at its top. No allocator
// touches the last error, so an allocation that failed and was recovered from leaves nothing behind.
#pragma once

#include "win32layer.h"

class MemoryWatch {
 public:
  MemoryWatch() { SetLastError(ERROR_SUCCESS); }
  bool ranOut() const { return GetLastError() == ERROR_NOT_ENOUGH_MEMORY; }
};
