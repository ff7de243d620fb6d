// Code-page conversions. The ANSI and OEM code pages of this platform are both UTF-8.
#pragma once

#include <string>

#include "win32_types.h"

#define CP_ACP 0u
#define CP_OEMCP 1u
#define CP_UTF8 65001u
#define MB_ERR_INVALID_CHARS 0x00000008u
#define WC_ERR_INVALID_CHARS 0x00000080u

typedef BOOL *LPBOOL;

UINT GetACP();
UINT GetOEMCP();

// Without the ERR_INVALID_CHARS flag an ill-formed sequence becomes U+FFFD. A source length of -1 means
// "through the terminator, which is converted too"; an output size of 0 asks for the size needed.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceBytes, LPWSTR target, int targetUnits);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceUnits, LPSTR target, int targetBytes,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar);

// The layer's own strict conversions of terminated texts, used where a wide call reaches POSIX; false
// when the text is not well-formed.
bool win32WideToUtf8(LPCWSTR text, std::string &out);
bool win32Utf8ToWide(const char *text, std::u16string &out);
