// The C runtime's low-level file calls (descriptor I/O on wide paths), its path split and join, and
// its string compares, with the runtime's names and flag values. A file call that a signal interrupts
// is made again; one that fails sets errno and the last error. Test counters and a read-failure switch
// let tests see how many system reads and moves a caller makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "win32_types.h"

typedef int errno_t;

// Open flags.
#define _O_RDONLY 0x0000
#define _O_WRONLY 0x0001
#define _O_RDWR 0x0002
#define _O_APPEND 0x0008
#define _O_CREAT 0x0100
#define _O_TRUNC 0x0200
#define _O_EXCL 0x0400
#define _O_TEXT 0x4000
#define _O_BINARY 0x8000

// Sharing modes. This platform has no mandatory sharing, so they are accepted and not enforced.
#define _SH_DENYRW 0x10
#define _SH_DENYWR 0x20
#define _SH_DENYRD 0x30
#define _SH_DENYNO 0x40

// Permission of a created file: _S_IWRITE gives a file everybody may read and write (less the umask).
#define _S_IREAD 0x0100
#define _S_IWRITE 0x0080

// Component limits of the path split and join.
#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256

// Opens a wide path; *fd is -1 on failure and the result is the errno value (0 on success).
// Both '\' and '/' separate folders. No text translation is done in either mode.
errno_t _wsopen_s(int *fd, const WCHAR *path, int openFlags, int shareFlags, int permission);
int _read(int fd, void *buffer, unsigned int count);
int _write(int fd, const void *buffer, unsigned int count);
// 32-bit positions: a move whose result does not fit answers -1 and leaves the position unchanged.
LONG _lseek(int fd, LONG offset, int origin);
LONGLONG _lseeki64(int fd, LONGLONG offset, int origin);
int _close(int fd);
int _wremove(const WCHAR *path);

// Splits a path into drive (always empty here), folder (with its trailing separator), name and
// extension (with its dot). Any null output is skipped; a component that does not fit its count makes
// every output empty and answers ERANGE.
errno_t _wsplitpath_s(const WCHAR *path, WCHAR *drive, size_t driveCount, WCHAR *dir, size_t dirCount, WCHAR *fname,
                      size_t fnameCount, WCHAR *ext, size_t extCount);
// Joins the components, adding a separator after a folder and a dot before an extension when they
// lack one. A result that does not fit answers ERANGE with an empty output.
errno_t _wmakepath_s(WCHAR *path, size_t count, const WCHAR *drive, const WCHAR *dir, const WCHAR *fname,
                     const WCHAR *ext);

// Multibyte text is UTF-8 here, so its order is the byte order.
int _mbscmp(const unsigned char *a, const unsigned char *b);
// ASCII case-insensitive compares.
int _stricmp(const char *a, const char *b);
int _strnicmp(const char *a, const char *b, size_t count);
