#include "MrSidLevels.h"

#include <algorithm>

#include "MrSIDImageReaderInterface.h"
#include "QVIImageFilter.h"
#include "QVIUtils.h"

using namespace Quovane;

namespace {

// The kit's MrSID reader that the image is, or that a filter before it passes every read on to (as the
// fuzz harness puts one); null for any other image.
const MrSIDImageReaderInterface *mrSidReaderOf(QVIImage &image) {
  for (QVIImage *at = &image; at != nullptr;) {
    if (const auto *reader = dynamic_cast<const MrSIDImageReaderInterface *>(at)) return reader;
    const auto *filter = dynamic_cast<const QVIImageFilter *>(at);
    at = filter ? filter->getPreviousStage() : nullptr;
  }
  return nullptr;
}

bool sameSize(Velim::Size a, Velim::Size b) { return a.columns == b.columns && a.rows == b.rows; }

int halved(int length, int level, bool remainderKept) {
  return remainderKept && length > 0 ? ((length - 1) >> level) + 1 : length >> level;
}

}  // namespace

int mrSidLevelCount(QVIImage &image) {
  constexpr int kMostLevels = 30;
  const int levels = std::clamp(QVIUtils::magToLevel(image.getMinMagnification()), 0, kMostLevels);
  const MrSIDImageReaderInterface *reader = mrSidReaderOf(image);
  return reader ? std::min<int>(levels, reader->getNumDecodedLevels()) : levels;
}

bool mrSidDecodesFullSize(QVIImage &image) {
  const MrSIDImageReaderInterface *reader = mrSidReaderOf(image);
  return !reader || reader->decodesFullSize();
}

Velim::Size mrSidLevelSize(Velim::Size region, int level, bool remainderKept) {
  return {halved(region.columns, level, remainderKept), halved(region.rows, level, remainderKept)};
}

int mrSidLevelOfSize(Velim::Size region, Velim::Size wanted, int levels) {
  int found = -1;
  for (int level = 0; level <= levels; ++level) {
    if (!sameSize(wanted, mrSidLevelSize(region, level, false)) &&
        !sameSize(wanted, mrSidLevelSize(region, level, true)))
      continue;
    if (found >= 0) return -1;
    found = level;
  }
  return found;
}
