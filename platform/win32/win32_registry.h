// The registry as the system reads it: HKEY_LOCAL_MACHINE, read-only. The store lives in the process;
// tests fill it through the setters below, and at first use it loads the text file named by the
// environment variable VELIM_REGISTRY, one "key\path|value|data" entry (a REG_SZ value) per line.
// No file, or a name that is no regular file (a FIFO, a device), no keys. Key and value names compare
// without regard to ASCII case.
#pragma once

#include "win32_types.h"

struct HKEY__;
typedef HKEY__ *HKEY;
typedef HKEY *PHKEY;
typedef DWORD REGSAM;
typedef BYTE *LPBYTE;

#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u)))
#define KEY_QUERY_VALUE 0x0001u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_READ 0x20019u

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u

// An empty or null sub-key opens the key itself again.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
// Copies the value as stored (no terminator is added). Too small a buffer gives ERROR_MORE_DATA and
// the size needed in *dataBytes; a null data pointer only asks for the size.
LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataBytes);
LONG RegCloseKey(HKEY key);

// The layer's own store setters, through which tests fill the store.
void win32RegistrySetValue(LPCWSTR keyPath, LPCWSTR valueName, DWORD type, const void *data, DWORD bytes);
void win32RegistryCreateKey(LPCWSTR keyPath);
