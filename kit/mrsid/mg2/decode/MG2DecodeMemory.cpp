#include "mg2/decode/MG2DecodeMemory.h"

#include <algorithm>

#include "mg2/format/MG2DBInfo.h"
#include "mg2/transform/MG2ChildRegion.h"

namespace Quovane {

namespace {

double samplesOf(const MG2Rect &region) { return region.isEmpty() ? 0.0 : double(region.width()) * region.height(); }

}  // namespace

double mg2StripDecodeBytes(const MG2DBInfo &database, const MG2Rect &rect, int32_t level, uint32_t stripHeight) {
  int64_t width = MG2DBInfo::storedSize(database.getWidth(), level);
  int64_t height = MG2DBInfo::storedSize(database.getHeight(), level);
  const int64_t top = std::max<int64_t>(rect.top, 0);
  const int64_t bottom = std::min({int64_t(rect.bottom), height - 1, top + int64_t(stripHeight) - 1});
  MG2Rect region{std::max(rect.left, 0), int32_t(top), int32_t(std::min<int64_t>(rect.right, width - 1)),
                 int32_t(std::max<int64_t>(bottom, top - 1))};
  if (region.isEmpty() || stripHeight == 0) return 0.0;
  // The synthesis lifts the columns of both halves of a node into buffers that, for the root, hold
  // twice its samples; they serve one band after another.
  const double lifting = 2.0 * samplesOf(region);
  // The tree as the subband root builds it: at each level three detail leaves and the low band that
  // the next level splits again, each the region its parent's synthesis needs.
  double samples = samplesOf(region);
  for (int64_t a = level; a < int64_t(database.getNumLevels()); ++a) {
    for (int side = 1; side < 4; ++side)
      samples += samplesOf(mg2ChildRegion(region, width, height, side & 1, side & 2));
    region = mg2ChildRegion(region, width, height, false, false);
    width = (width + 1) / 2;
    height = (height + 1) / 2;
    samples += samplesOf(region);
  }
  return (samples * database.getNumBands() + lifting) * sizeof(float);
}

}  // namespace Quovane
