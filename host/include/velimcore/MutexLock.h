// The host's lock interface, base of the plug-ins' own locks.
#pragma once

#include "velimcore/VelimApi.h"

namespace Velim {

class VELIM_API MutexLock {
 public:
  virtual ~MutexLock();
  virtual void lock() = 0;
  virtual void unlock() = 0;
};

}  // namespace Velim
