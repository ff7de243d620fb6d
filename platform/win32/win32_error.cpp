#include "win32_error.h"

#include <cerrno>

#include "win32_file.h"

namespace {
// Initial-exec, as the kit's worker pool is, although a host may load this library late (with the first
// plug-in): a variable of the static TLS area needs no block that the dynamic linker allocates per
// thread on first use, which the sanitizer runtime of this platform's compiler misreads when such a
// block starts 16 bytes into a page, and then fails while it looks for leaks at exit. Every failed call
// of the layer and of the plug-ins sets it, on every thread.
__attribute__((tls_model("initial-exec"))) thread_local DWORD lastError = ERROR_SUCCESS;
}  // namespace

DWORD GetLastError() { return lastError; }

void SetLastError(DWORD error) { lastError = error; }

DWORD win32ErrorOfErrno(int error) {
  switch (error) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ENOSPC:
      return ERROR_DISK_FULL;
    case EBUSY:
      return ERROR_SHARING_VIOLATION;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case EIO:
      return ERROR_IO_DEVICE;
    case ESPIPE:
      return ERROR_SEEK_ON_DEVICE;
    case ELOOP:
      return ERROR_CANT_RESOLVE_FILENAME;
    default:
      return error > 0 && error < APPLICATION_ERROR_MASK ? APPLICATION_ERROR_MASK | static_cast<DWORD>(error)
                                                         : ERROR_GEN_FAILURE;
  }
}

int win32InputOutputErrno(DWORD error) {
  if (error == ERROR_IO_DEVICE) return EIO;
  return (error & APPLICATION_ERROR_MASK) != 0 ? static_cast<int>(error & ~APPLICATION_ERROR_MASK) : 0;
}
