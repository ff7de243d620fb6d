/*
 * Wraps a Win32 critical section with a flag that tells whether it was initialised, so that
 * entering, leaving and deleting are passed on only for a live section.
 */
#include "mg3/container/MG3CriticalSection.h"

namespace Quovane {

MG3CriticalSection::~MG3CriticalSection() {
  if (initialized_) DeleteCriticalSection(&section_);
}

QVStatusCode MG3CriticalSection::initialize() {
  // Initialising a live section again is undefined in Win32.
  if (initialized_) return QV_STATUS_LOCK_STATE;
  InitializeCriticalSection(&section_);
  initialized_ = true;
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG3CriticalSection::enter() {
  if (!initialized_) return QV_STATUS_LOCK_STATE;
  EnterCriticalSection(&section_);
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG3CriticalSection::leave() {
  if (!initialized_) return QV_STATUS_LOCK_STATE;
  LeaveCriticalSection(&section_);
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
