// The decoder tool's answers about its image, and its read of a level rectangle of another stage.
#include <cmath>
#include <cstdint>

#include "QVGuarded.h"
#include "QVIRasterBuffer.h"
#include "QVIScene.h"
#include "mg3/container/MG3RectOps.h"
#include "mg3/decode/MG3DecoderTool.h"

namespace Quovane {

const MG3ImageInfo *MG3DecoderTool::getImageInfo() const {
  return planeSource_ ? planeSource_->getImageInfo() : nullptr;
}

uint8_t MG3DecoderTool::getNumLevels() const {
  const MG3ImageSource *source = planeSource_ ? planeSource_->getImageSource() : nullptr;
  return source ? source->getNumLevels() : 0;
}

// Without a source, width and height are left untouched.
QVStatusCode MG3DecoderTool::getSizeAtLevel(int32_t level, uint32_t &width, uint32_t &height) const {
  const MG3ImageSource *source = planeSource_ ? planeSource_->getImageSource() : nullptr;
  return source ? source->getSizeAtLevel(level, width, height) : QV_STATUS_MG3_INVALID_STATE;
}

// Turns the rectangle into a scene at the level's magnification, has the stage read it into a
// buffer, and exports that buffer.
QVStatusCode MG3DecoderTool::readLevelRect(QVIImageStage &stage, int32_t level, const MG3Rect &rect, void *&pixels) {
  const QVIPixel *pixel = stage.getPixelProps();
  if (!pixel) return QV_STATUS_MG3_INVALID_STATE;
  // The counts are compared before they are narrowed: columns from -2^31 to 2^31 - 1 number 2^32,
  // one more than uint32_t holds, and would become 0.
  if (MG3RectOps::isEmpty(rect) || rect.width() > UINT32_MAX || rect.height() > UINT32_MAX)
    return QV_STATUS_MG3_BAD_REQUEST;
  return qvGuarded(QV_STATUS_MG3_OUT_OF_MEMORY, [&]() -> QVStatusCode {
    // Level 3 gives a magnification of 0.125 and level -1 gives 2.
    const QVIScene scene(rect.x0, rect.y0, double(rect.width()), double(rect.height()), std::ldexp(1.0, -level));
    QVIRasterBuffer buffer(*pixel, uint32_t(rect.width()), uint32_t(rect.height()), nullptr);
    const QVStatusCode status = stage.readScene(scene, buffer);
    // Nothing is exported after a failed read, so pixels then stays as the caller passed it.
    return status == QV_STATUS_SUCCESS ? buffer.exportPixelInterleaved(pixels) : status;
  });
}

}  // namespace Quovane
