// Kernel-object handles: every HANDLE the layer hands out names a live Win32Object until CloseHandle.
#pragma once

#include "win32_types.h"

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES *LPSECURITY_ATTRIBUTES;

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

// The layer's base of everything a HANDLE can name. A waitable object overrides wait.
class Win32Object {
 public:
  virtual ~Win32Object() = default;
  // Answers one of the WAIT_ results; non-waitable objects fail with ERROR_INVALID_HANDLE.
  virtual DWORD wait(DWORD milliseconds);
};

// Registers a new object and answers its handle (null when object is null).
HANDLE win32AddObject(Win32Object *object);
// The live object a handle names, or null (last error ERROR_INVALID_HANDLE) for a stale or foreign one.
Win32Object *win32FindObject(HANDLE handle);

BOOL CloseHandle(HANDLE handle);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
