// Builds a run-length validity mask of a scene for a stage whose pixels are not all valid.
#pragma once

#include "QVStatus.h"

namespace Quovane {

class QVIRunMask;
class QVIScene;

class QVIMaskSource {
 public:
  virtual ~QVIMaskSource() = default;
  virtual QVStatusCode buildMask(const QVIScene &scene, QVIRunMask &mask) = 0;
};

}  // namespace Quovane
