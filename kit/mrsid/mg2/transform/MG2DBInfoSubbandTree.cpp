// The database makes the root of a scene's subband tree. The definition stands with the tree, so that
// the format stage needs nothing of the transform stage above it.
#include "mg2/format/MG2DBInfo.h"
#include "mg2/transform/MG2Subband.h"

namespace Quovane {

std::unique_ptr<MG2Subband> MG2DBInfo::newSubbandTree(const MG2Rect &region, int32_t level) const {
  return std::unique_ptr<MG2Subband>(
      new MG2Subband(width_, height_, bands_, levels_, level, region, nullptr, false, false));
}

}  // namespace Quovane
