// Optional caller object asked between strips whether a read should stop; non-zero stops it.
#pragma once

#include "QVStatus.h"

namespace Quovane {

class QVIInterruptDelegate {
 public:
  virtual ~QVIInterruptDelegate() = default;
  virtual QVStatusCode getInterrupt() = 0;
};

}  // namespace Quovane
