// Optional caller object asked to prepare each mosaic tile as it is opened; it may replace the tile's
// stage, and a non-zero answer stops the opening of that tile.
#pragma once

#include "QVIRef.h"
#include "QVStatus.h"

#include <cstdint>

namespace Quovane {

class QVIImageStage;

class QVIMosaicTileDelegate {
 public:
  virtual ~QVIMosaicTileDelegate() = default;
  virtual QVStatusCode prepareTile(uint32_t index, QVIRef<QVIImageStage> &stage) = 0;
};

}  // namespace Quovane
