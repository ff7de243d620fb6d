/*
 * Wraps a Win32 mutex handle and turns the results of the system calls into status codes. The
 * thread that locked the mutex must unlock it, once for each successful lock.
 */
#include "QVMutex.h"

#include "win32layer.h"

namespace Quovane {

QVMutex::QVMutex() : handle_(CreateMutexW(nullptr, FALSE, nullptr)) {}

QVMutex::~QVMutex() {
  if (handle_ != nullptr) CloseHandle(handle_);
}

QVStatusCode QVMutex::lock() {
  return WaitForSingleObject(handle_, INFINITE) == WAIT_FAILED ? QV_STATUS_MUTEX_WAIT_FAILED : QV_STATUS_SUCCESS;
}

QVStatusCode QVMutex::tryLock() {
  return WaitForSingleObject(handle_, 0) == WAIT_FAILED ? QV_STATUS_MUTEX_WAIT_FAILED : QV_STATUS_SUCCESS;
}

QVStatusCode QVMutex::unlock() { return ReleaseMutex(handle_) ? QV_STATUS_SUCCESS : QV_STATUS_MUTEX_RELEASE_FAILED; }

QVMutex *QVMutex::getPathMutex() {
  // A function-local static is constructed once, even when several threads make the first call
  // together.
  static QVMutex pathMutex;
  return &pathMutex;
}

QVMutex *QVMutex::getGdalMutex() {
  static QVMutex gdalMutex;
  return &gdalMutex;
}

}  // namespace Quovane
