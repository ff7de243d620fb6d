// The calling thread's last-error value, as GetLastError and SetLastError keep it, and the value that a
// failed POSIX call of the layer leaves in it.
#pragma once

#include "win32_types.h"

// Windows keeps bit 29 of a last error for codes that are not its own. A POSIX errno for which Windows
// has no code is carried there, so that whoever reads the last error can still name the cause.
#define APPLICATION_ERROR_MASK 0x20000000L
#ifndef ERROR_IO_DEVICE
#define ERROR_IO_DEVICE 1117L
#endif
#ifndef ERROR_SEEK_ON_DEVICE
#define ERROR_SEEK_ON_DEVICE 132L
#endif
#ifndef ERROR_CANT_RESOLVE_FILENAME
#define ERROR_CANT_RESOLVE_FILENAME 1921L
#endif

DWORD GetLastError();
void SetLastError(DWORD error);

// The last error for a POSIX errno: the Windows code where there is one (ENOENT is ERROR_FILE_NOT_FOUND,
// EIO ERROR_IO_DEVICE, ESPIPE the seek on a pipe ERROR_SEEK_ON_DEVICE), otherwise the errno in the
// application's bit.
DWORD win32ErrorOfErrno(int error);
// The errno of a last error that says a file's bytes could not be read or written: a failure of the
// device or of the file system (EIO, ESTALE, ...), not a name that is missing, refused, too long or
// looping, a file that cannot be moved in (a FIFO), nor memory. 0 for any other code.
int win32InputOutputErrno(DWORD error);
