#include "MrSidLevels.h"

#include <algorithm>

#include "QVIUtils.h"

int mrSidLevelCount(Quovane::QVIImage &image) {
  constexpr int kMostLevels = 30;
  return std::clamp(Quovane::QVIUtils::magToLevel(image.getMinMagnification()), 0, kMostLevels);
}
