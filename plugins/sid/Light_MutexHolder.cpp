/*
 * Ties the lock to object lifetime, so leaving by exception also unlocks it.
 */
#include "Light_MutexHolder.h"

Light_MutexHolder::Light_MutexHolder() : lock_(processLock()) { lock_.lock(); }

Light_MutexHolder::~Light_MutexHolder() { lock_.unlock(); }

Lumenos::Light_Mutex &Light_MutexHolder::processLock() {
  static Lumenos::Light_Mutex lock;
  return lock;
}
