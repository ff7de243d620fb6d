// Files and directories: attributes, deletion, moving, copying, directory creation, removal and
// search, temporary names, the current directory, and the runtime's wide C-stream calls. Paths take
// `\` or `/` as separators; this platform has no drive letters, so a path naming one is not found.
#pragma once

#include <cstdio>
#include <string>

#include "win32_handle.h"
#include "win32_types.h"

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define MOVEFILE_REPLACE_EXISTING 0x00000001u

#ifndef ERROR_SHARING_VIOLATION
#define ERROR_SHARING_VIOLATION 32L
#endif
#ifndef ERROR_DISK_FULL
#define ERROR_DISK_FULL 112L
#endif
#ifndef ERROR_BUFFER_OVERFLOW
#define ERROR_BUFFER_OVERFLOW 111L
#endif
#ifndef ERROR_INVALID_NAME
#define ERROR_INVALID_NAME 123L
#endif
#ifndef ERROR_FILENAME_EXCED_RANGE
#define ERROR_FILENAME_EXCED_RANGE 206L
#endif
#ifndef ERROR_GEN_FAILURE
#define ERROR_GEN_FAILURE 31L
#endif

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard };

struct WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
};

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  WCHAR cFileName[MAX_PATH];
};
typedef WIN32_FIND_DATAW *LPWIN32_FIND_DATAW;

// Attributes follow symbolic links; a link itself adds FILE_ATTRIBUTE_REPARSE_POINT.
DWORD GetFileAttributesW(LPCWSTR path);
BOOL GetFileAttributesExW(LPCWSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID information);
BOOL DeleteFileW(LPCWSTR path);
// With MOVEFILE_REPLACE_EXISTING an existing destination is replaced in one step.
BOOL MoveFileExW(LPCWSTR existing, LPCWSTR destination, DWORD flags);
BOOL CopyFileW(LPCWSTR existing, LPCWSTR destination, BOOL failIfExists);
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes);
// A symbolic link to a directory is removed as the link; its target stays.
BOOL RemoveDirectoryW(LPCWSTR path);

// The last path component may hold * and ?. Entries are reported as the directory holds them, with
// "." and ".."; a symbolic link is reported as FILE_ATTRIBUTE_REPARSE_POINT and never as a directory,
// so nothing that walks a tree by these attributes leaves it.
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW found);
BOOL FindNextFileW(HANDLE search, LPWIN32_FIND_DATAW found);
BOOL FindClose(HANDLE search);

// Creates a new empty file <directory>\<up to 3 prefix characters><hex>.TMP exclusively and writes its
// name (MAX_PATH characters of room) to out; answers the number used, 0 on failure.
UINT GetTempFileNameA(LPCSTR directory, LPCSTR prefix, UINT unique, LPSTR out);
// Answers the length written without the terminator, or the size needed with it when size is short.
DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer);

// A failed open sets errno and the last error.
FILE *_wfopen(LPCWSTR path, LPCWSTR mode);
FILE *_wfreopen(LPCWSTR path, LPCWSTR mode, FILE *stream);

// The layer's mapping of a wide path to a POSIX one; false with the last error set when it has none.
bool win32PosixPath(LPCWSTR path, std::string &out);
// Sets the last error that Windows would report for a POSIX errno on the given POSIX path; errno is kept.
void win32SetErrorFromErrno(int error, const std::string &posixPath);
