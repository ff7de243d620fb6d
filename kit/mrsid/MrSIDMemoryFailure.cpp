/*
 * Sets the thread's last error for a fixed set of statuses and returns the status unchanged; for
 * other statuses, success included, the last error is left alone.
 */
#include "MrSIDMemoryFailure.h"

#include "win32layer.h"

namespace Quovane {

bool MrSIDMemoryFailure::isOutOfMemory(QVStatusCode status) {
  switch (status) {
    case QV_STATUS_OUT_OF_MEMORY:
    case QV_STATUS_MG3_OUT_OF_MEMORY:
    case QV_STATUS_MG2_UNEXPECTED_EXCEPTION:
    case QV_STATUS_FILTER_OUT_OF_MEMORY:
    case QV_STATUS_STREAM_OUT_OF_MEMORY:
      return true;
    default:
      return false;
  }
}

QVStatusCode MrSIDMemoryFailure::told(QVStatusCode status) {
  if (isOutOfMemory(status)) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return status;
}

}  // namespace Quovane
