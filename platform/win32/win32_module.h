// Modules: shared objects loaded as code (LoadLibraryW) or as data files (LoadLibraryExW with
// LOAD_LIBRARY_AS_DATAFILE, for language resource libraries), their names, exports and string
// resources, and the DllMain call at load that the Windows loader makes.
#pragma once

#include "win32_types.h"

#define DLL_PROCESS_DETACH 0u
#define DLL_PROCESS_ATTACH 1u
#define DLL_THREAD_ATTACH 2u
#define DLL_THREAD_DETACH 3u

#define LOAD_LIBRARY_AS_DATAFILE 0x00000002u

#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002u
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004u

// Paths take '\' or '/' as separators.
HMODULE LoadLibraryW(LPCWSTR path);
// With LOAD_LIBRARY_AS_DATAFILE the module serves LoadStringW only: GetProcAddress finds nothing in it.
// On this platform mapping a shared object still runs its initialisers; resource libraries have none.
HMODULE LoadLibraryExW(LPCWSTR path, HANDLE file, DWORD flags);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// A module already loaded in the process, found by its file name (any folder, ASCII case ignored);
// never loads one. A null name gives the program itself.
HMODULE GetModuleHandleW(LPCWSTR name);
// Only FROM_ADDRESS with UNCHANGED_REFCOUNT: the module holding the address.
BOOL GetModuleHandleExW(DWORD flags, LPCWSTR nameOrAddress, HMODULE *module);
// The module's full path. When it does not fit, the text is cut to size - 1 units, terminated, and
// the answer is size with ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
// Copies string `id` of the module's resource table, cut to capacity - 1 units, and terminates it.
// Answers the units copied; 0 for a string the module lacks.
int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int capacity);

typedef BOOL (*Win32DllEntry)(HINSTANCE module, DWORD reason, LPVOID reserved);
// Calls `entry` with DLL_PROCESS_ATTACH and the handle of the module holding `addressInModule`.
void win32CallDllMain(Win32DllEntry entry, const void *addressInModule);

// Placed once in a shared object: its DllMain runs when the object is loaded, as on Windows.
#define WIN32_DLLMAIN_AT_LOAD(entry)                                              \
  namespace {                                                                     \
  __attribute__((constructor)) void win32DllMainAtLoad() {                        \
    win32CallDllMain(entry, reinterpret_cast<const void *>(&win32DllMainAtLoad)); \
  }                                                                               \
  }
