// A scene together with a raster buffer that owns its planes: one source strip held by a filter.
#pragma once

#include "QVIRasterBuffer.h"
#include "QVIScene.h"

namespace Quovane {

struct QVISceneBuffer {
  // Throws QVUtilException(QV_STATUS_OUT_OF_MEMORY) when the planes cannot be allocated.
  QVISceneBuffer(const QVIPixel &pixelProps, uint32_t cols, uint32_t rows) : buffer(pixelProps, cols, rows, nullptr) {}

  QVIScene scene;
  QVIRasterBuffer buffer;
};

}  // namespace Quovane
