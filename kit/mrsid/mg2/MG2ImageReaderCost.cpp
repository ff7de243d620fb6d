// The MG2 reader's estimate of a scene: its pixels and what the strip decoder holds for a strip of it.
#include "mg2/MG2ImageReader.h"
#include "mg2/decode/MG2DecodeMemory.h"

namespace Quovane {

int64_t MG2ImageReader::estimateSceneCost(const QVIScene &scene) {
  const int64_t pixels = QVIImageReader::estimateSceneCost(scene);
  MG2Rect rect;
  int32_t level = 0;
  if (mapScene(scene, rect, level) != QV_STATUS_SUCCESS) return pixels;
  return pixels + int64_t(mg2StripDecodeBytes(*database_, rect, level, getStripHeight()) / 1024);
}

}  // namespace Quovane
