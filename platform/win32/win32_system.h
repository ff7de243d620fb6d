// System information and messages: the version query (this platform reports the NT family) and the
// message texts of system error codes.
#pragma once

#include <cstdarg>

#include "win32_types.h"

#define VER_PLATFORM_WIN32s 0u
#define VER_PLATFORM_WIN32_WINDOWS 1u
#define VER_PLATFORM_WIN32_NT 2u

struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
};
typedef OSVERSIONINFOW *LPOSVERSIONINFOW;

// The caller sets dwOSVersionInfoSize to the structure's size.
BOOL GetVersionExW(LPOSVERSIONINFOW information);

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100u
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200u
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000u
#define LANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define MAKELANGID(primary, sub) ((static_cast<WORD>(sub) << 10) | static_cast<WORD>(primary))
#ifndef ERROR_MR_MID_NOT_FOUND
#define ERROR_MR_MID_NOT_FOUND 317L
#endif

typedef HANDLE HLOCAL;

// Only system messages (FORMAT_MESSAGE_FROM_SYSTEM) exist here, in English whatever the language, each
// ending in "\r\n" as the system's do. With FORMAT_MESSAGE_ALLOCATE_BUFFER, buffer receives a pointer
// to a new text that LocalFree releases. Answers the length without the terminator, 0 on failure.
DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer, DWORD size,
                     va_list *arguments);
// Answers null once the memory is released.
HLOCAL LocalFree(HLOCAL memory);
