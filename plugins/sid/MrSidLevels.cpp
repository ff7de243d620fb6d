/*
 * Works out how many reduced levels an image offers and matches sizes to levels. All size
 * questions go through mrSidLevelSize, so listing and searching follow the same rounding.
 */
#include "MrSidLevels.h"

#include <algorithm>

#include "MrSidReaderOf.h"
#include "QVIUtils.h"

using namespace Quovane;

namespace {

bool sameSize(Velim::Size a, Velim::Size b) { return a.columns == b.columns && a.rows == b.rows; }

// Length 5 at level 1 gives 2 with the remainder dropped and ((5 - 1) >> 1) + 1 = 3 with it kept.
int halved(int length, int level, bool remainderKept) {
  return remainderKept && length > 0 ? ((length - 1) >> level) + 1 : length >> level;
}

}  // namespace

int mrSidLevelCount(QVIImage &image) {
  const int levels = std::clamp(QVIUtils::magToLevel(image.getMinMagnification()), 0, kMrSidMostLevels);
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

std::vector<Velim::Size> mrSidLevelSizes(Velim::Size region, int level) {
  const Velim::Size dropped = mrSidLevelSize(region, level, false), kept = mrSidLevelSize(region, level, true);
  // An 8 x 8 region at level 1 is 4 x 4 either way and is listed once.
  if (sameSize(dropped, kept)) return {dropped};
  return {dropped, kept};
}

std::vector<int> mrSidLevelsOfSize(Velim::Size region, Velim::Size wanted, int first, int last) {
  std::vector<int> levels;
  for (int level = first; level <= last; ++level) {
    const std::vector<Velim::Size> sizes = mrSidLevelSizes(region, level);
    // Both sides must share one rounding: 5 x 5 at level 1 matches 2 x 2 or 3 x 3, not 2 x 3.
    if (std::any_of(sizes.begin(), sizes.end(), [&](Velim::Size size) { return sameSize(size, wanted); }))
      levels.push_back(level);
  }
  return levels;
}

int mrSidLevelOfSize(Velim::Size region, Velim::Size wanted, int levels) {
  const std::vector<int> found = mrSidLevelsOfSize(region, wanted, 0, levels);
  // For 5 x 5 with levels 2, a wanted 2 x 2 fits level 1 dropped and level 2 kept, so the answer
  // is -1.
  return found.size() == 1 ? found.front() : -1;
}
