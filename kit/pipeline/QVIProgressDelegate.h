// Optional caller object told how far a read has come; a non-zero answer stops the read with it.
#pragma once

#include "QVStatus.h"

namespace Quovane {

class QVIProgressDelegate {
 public:
  virtual ~QVIProgressDelegate() = default;
  virtual QVStatusCode setProgress(float fraction) = 0;
};

}  // namespace Quovane
