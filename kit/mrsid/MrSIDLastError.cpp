/*
 * Sorts a failing status into memory, fault or the rest, sets the thread's last error to match,
 * and returns the status unchanged.
 */
#include "MrSIDLastError.h"

#include "win32layer.h"

namespace Quovane {

bool MrSIDLastError::isOutOfMemory(QVStatusCode status) {
  switch (status) {
    case QV_STATUS_OUT_OF_MEMORY:
    case QV_STATUS_MG3_OUT_OF_MEMORY:
    case QV_STATUS_METADATA_ALLOC_FAILED:
    case QV_STATUS_FILTER_OUT_OF_MEMORY:
    case QV_STATUS_STREAM_OUT_OF_MEMORY:
      return true;
    default:
      return false;
  }
}

bool MrSIDLastError::isFault(QVStatusCode status) {
  switch (status) {
    case QV_STATUS_RUNTIME_EXCEPTION:
    case QV_STATUS_MG2_UNEXPECTED_EXCEPTION:
    case QV_STATUS_BAD_MEMORY_USAGE:
      return true;
    default:
      return false;
  }
}

QVStatusCode MrSIDLastError::told(QVStatusCode status) {
  if (status == QV_STATUS_SUCCESS) return status;
  // Memory and fault statuses replace a code already set. Other failures set one only over
  // ERROR_SUCCESS, so an earlier ERROR_IO_DEVICE stays.
  if (isOutOfMemory(status))
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  else if (isFault(status))
    SetLastError(ERROR_INTERNAL_ERROR);
  else if (GetLastError() == ERROR_SUCCESS)
    SetLastError(ERROR_INVALID_DATA);
  return status;
}

}  // namespace Quovane
