// Why a codec call failed. The host interface answers only failure (false, null, 0 rows); as a Windows
// library tells its caller why, the plug-ins leave the thread's last error: ERROR_NOT_ENOUGH_MEMORY where
// an allocation failed and nothing recovered from it (a std::bad_alloc at their guard, an out-of-memory
// status of the kit at its top), ERROR_INTERNAL_ERROR where another exception of theirs ended the call,
// the code of a file call that failed (the platform's file calls set it; a read that the device or the
// file system failed carries its errno), and otherwise a neutral code. No allocator touches the last
// error, so an allocation that failed and was recovered from leaves nothing behind. Made just before the
// call, a watch clears the last error; a watch made inside another's call leaves, when its own call named
// no cause, the last error it found, so that the outer watch still sees what its call met before.
#pragma once

#include <string>

#include "ErrorText.h"
#include "win32layer.h"

class CallWatch {
 public:
  CallWatch() : before_(GetLastError()) { SetLastError(ERROR_SUCCESS); }
  ~CallWatch() {
    if (!namesCause()) SetLastError(before_);
  }
  CallWatch(const CallWatch &) = delete;
  CallWatch &operator=(const CallWatch &) = delete;
  bool ranOut() const { return GetLastError() == ERROR_NOT_ENOUGH_MEMORY; }
  bool faulted() const { return GetLastError() == ERROR_INTERNAL_ERROR; }
  // The errno of a read of a file that failed in the call, other than at its end; 0 when none did.
  int readError() const { return win32InputOutputErrno(GetLastError()); }
  // Whether the last error names why the call failed: memory, a fault or a failed read. A null answer
  // that names none may be an answer (no property of that kind), not a failure.
  bool namesCause() const { return ranOut() || faulted() || readError() != 0; }
  // What velim adds to the line that says the call failed: ": out of memory", ": a fault inside the
  // codec" (a fault of the read, not of memory), or nothing.
  const char *cause() const { return ranOut() ? ": out of memory" : faulted() ? ": a fault inside the codec" : ""; }
  // The line that says the call failed: "cannot read FILE: Input/output error" where a read failed,
  // which sends the user to the disk rather than the file (also where the read was of a file that goes
  // with FILE, a product's band file); else `failure` followed by the cause.
  std::string said(const std::string &failure, const std::string &path) const {
    return readError() != 0 ? readFailure(path, readError()) : failure + cause();
  }
  static std::string readFailure(const std::string &path, int error) {
    return "cannot read " + path + ": " + Posix::errorText(error);
  }

 private:
  DWORD before_;
};
