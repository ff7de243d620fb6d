// Holds a QVMutex for the life of a scope; a null mutex makes it a no-op. A lock that fails is not
// released later, so the guard never unlocks a mutex it does not hold.
#pragma once

#include "QVMutex.h"

namespace Quovane {

class QVMutexGuard {
 public:
  explicit QVMutexGuard(QVMutex *mutex)
      : mutex_(mutex != nullptr && mutex->lock() == QV_STATUS_SUCCESS ? mutex : nullptr) {}
  ~QVMutexGuard() {
    if (mutex_ != nullptr) mutex_->unlock();
  }
  QVMutexGuard(const QVMutexGuard &) = delete;
  QVMutexGuard &operator=(const QVMutexGuard &) = delete;

 private:
  QVMutex *mutex_;
};

}  // namespace Quovane
