// Holds sidcodec's one process-wide lock for a scope: around every strip decode and the creation of
// frames and row iterators, across all open files and threads.
#pragma once

#include "Light_Mutex.h"

class Light_MutexHolder {
 public:
  Light_MutexHolder();
  ~Light_MutexHolder();
  Light_MutexHolder(const Light_MutexHolder &) = delete;
  Light_MutexHolder &operator=(const Light_MutexHolder &) = delete;

  // The process-wide lock: made on first use (simultaneous first uses get the same one) and deleted
  // when the library unloads.
  static Lumenos::Light_Mutex &processLock();

 private:
  Lumenos::Light_Mutex &lock_;
};
