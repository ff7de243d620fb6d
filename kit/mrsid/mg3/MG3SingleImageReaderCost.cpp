// The MG3 reader's estimate of a scene: its pixels and what the decoder tool holds while it decodes it.
#include "mg3/MG3SingleImageReader.h"
#include "QVWorkerPool.h"
#include "mg3/decode/MG3DecodeMemory.h"

namespace Quovane {

int64_t MG3SingleImageReader::estimateSceneCost(const QVIScene &scene) {
  const int64_t pixels = QVIImageReader::estimateSceneCost(scene);
  const MG3ImageInfo *info = getImageInfo();
  if (!info) return pixels;
  return pixels + int64_t(mg3DecodeBytes(*info, scene.getNumCols(), QVWorkerPool::current().getThreadCount()) / 1024);
}

}  // namespace Quovane
