// Caller object that visits the mosaic tiles a scene touches; a non-zero answer stops the visit.
#pragma once

#include "QVStatus.h"

#include <cstdint>

namespace Quovane {

class QVIEmbeddedImage;
class QVIImageStage;
class QVIScene;

class QVIMosaicTileVisitor {
 public:
  virtual ~QVIMosaicTileVisitor() = default;
  virtual QVStatusCode visitTile(const QVIScene &scene, uint32_t index, QVIEmbeddedImage *image,
                                 QVIImageStage *stage) = 0;
};

}  // namespace Quovane
