// The kit's mutex: one recursive system mutex. Also the two process-wide mutexes, the one that guards
// path texts and their caches and the one held around every use of GDAL and libgeotiff.
#pragma once

#include "QVStatus.h"

namespace Quovane {

class QVMutex {
 public:
  QVMutex();
  ~QVMutex();
  QVMutex(const QVMutex &) = delete;
  QVMutex &operator=(const QVMutex &) = delete;

  // Waits without time-out; a wait that ends because the previous owner died counts as success.
  QVStatusCode lock();
  // Waits with time-out 0; answers a failure of the wait only, not whether the mutex was taken.
  QVStatusCode tryLock();
  QVStatusCode unlock();

  // Built on first use so that objects made during static initialisation find them ready.
  static QVMutex *getPathMutex();
  static QVMutex *getGdalMutex();

 private:
  void *handle_;
};

}  // namespace Quovane
