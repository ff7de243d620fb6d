/*
 * Holds an image's layout and crop and answers geometry questions from them. getRegionAtLevel
 * turns the crop into a region at a level; getSizeAtLevel measures that region, and mapScene uses
 * it as both origin and bounds for a scene. Derived classes fill the state through the protected
 * setters, with setImageLayout first, because it resets the crop and empties the subband table.
 */
#include "mg2/format/MG2DBInfo.h"

#include <algorithm>
#include <cstdint>

namespace Quovane {

namespace {

// Further than this either way no level can be addressed: shifts stay well inside 64 bits.
constexpr int32_t kLevelReach = 31;

bool fitsInt32(int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

}  // namespace

// Shifting size - 1 and adding 1 rounds up: 5 samples become (4 >> 1) + 1 = 3 at level 1, and 5 <<
// 2 = 20 at level -2. The level is widened before it is negated, so INT32_MIN does not overflow.
int64_t MG2DBInfo::storedSize(uint32_t size, int32_t level) {
  return level >= 0 ? ((int64_t(size) - 1) >> std::min(level, 62)) + 1
                    : int64_t(size) << std::min(-int64_t(level), int64_t(31));
}

MG2DBInfo::~MG2DBInfo() = default;

QVStatusCode MG2DBInfo::lock() { return locking_ ? lockMutex() : QV_STATUS_SUCCESS; }

QVStatusCode MG2DBInfo::unlock() { return locking_ ? unlockMutex() : QV_STATUS_SUCCESS; }

QVStatusCode MG2DBInfo::lockMutex() { return mutex_.lock(); }

QVStatusCode MG2DBInfo::unlockMutex() { return mutex_.unlock(); }

QVStatusCode MG2DBInfo::openStream() { return QV_STATUS_SUCCESS; }

QVStatusCode MG2DBInfo::closeStream() { return QV_STATUS_SUCCESS; }

void MG2DBInfo::setImageLayout(const MG2FileHeader &header) {
  width_ = header.getWidth();
  height_ = header.getHeight();
  levels_ = header.getNumLevels();
  bands_ = header.getNumBands();
  version_[0] = header.getMajor();
  version_[1] = header.getMinor();
  version_[2] = header.getRevision();
  hasCrop_ = false;
  // Without a crop the record covers the whole image at level 0, so the region code needs no
  // separate case.
  crop_ = MG2CropRecord{0, 0, width_ - 1, height_ - 1, 0};
  subbands_.clear();
  subbands_.resize(header.getNumSubbands());
}

void MG2DBInfo::setCrop(const MG2CropRecord &crop) {
  hasCrop_ = true;
  crop_ = crop;
}

void MG2DBInfo::setSubbandInfo(uint32_t subband, std::unique_ptr<MG2SubbandInfo> info) {
  // at() throws for an index outside the table that setImageLayout sized, whereas getSubbandInfo
  // answers null for one.
  subbands_.at(subband) = std::move(info);
}

MG2SubbandInfo *MG2DBInfo::getSubbandInfo(uint32_t subband) const {
  return subband < subbands_.size() ? subbands_[subband].get() : nullptr;
}

void MG2DBInfo::getVersion(uint8_t &major, uint8_t &minor, uint8_t &revision) const {
  major = version_[0];
  minor = version_[1];
  revision = version_[2];
}

void MG2DBInfo::getSubbandSize(uint32_t subband, uint32_t &width, uint32_t &height) const {
  width = 0;
  height = 0;
  if (subband >= subbands_.size()) return;
  // Subband 0 is the low band after all L splits; 3(L - k) + d are the details of split k.
  const uint32_t splits = subband == 0 ? levels_ : levels_ - (subband - 1) / 3;
  const uint32_t detail = subband == 0 ? 0 : (subband - 1) % 3 + 1;
  uint64_t w = width_;
  uint64_t h = height_;
  // Every split but the last keeps the low half, rounded up; the last may take the high half,
  // rounded down, in one or both directions. For a 5 x 5 image with 2 levels, subband 1 has 2
  // splits and detail 1, so its width goes 5, 3, 1 and its height 5, 3, 2.
  for (uint32_t k = 1; k <= splits; ++k) {
    const bool last = k == splits;
    w = last && (detail == 1 || detail == 3) ? w / 2 : (w + 1) / 2;
    h = last && (detail == 2 || detail == 3) ? h / 2 : (h + 1) / 2;
  }
  width = static_cast<uint32_t>(w);
  height = static_cast<uint32_t>(h);
}

QVStatusCode MG2DBInfo::getRegionAtLevel(int32_t level, MG2Rect &region) const {
  if (level > kLevelReach || level < -kLevelReach) return QV_STATUS_MG2_REGION_OUTSIDE;
  const int32_t stored = level + int32_t(crop_.level);
  if (stored > kLevelReach || stored < -kLevelReach) return QV_STATUS_MG2_REGION_OUTSIDE;
  const int64_t x0 = crop_.left, y0 = crop_.top, x1 = crop_.right, y1 = crop_.bottom;
  int64_t left, top, right, bottom;
  if (level >= 0) {
    left = x0 >> level;
    top = y0 >> level;
    // The far edge comes from the crop's extent, so the size does not depend on where the crop
    // starts. For x0 = 3 and x1 = 6 at level 1, left is 1 and right is 1 + (3 >> 1) = 2, whereas 6
    // >> 1 would give 3.
    right = left + ((x1 - x0) >> level);
    bottom = top + ((y1 - y0) >> level);
  } else {
    left = x0 << -level;
    top = y0 << -level;
    right = left + ((x1 - x0 + 1) << -level) - 1;
    bottom = top + ((y1 - y0 + 1) << -level) - 1;
  }
  // Doubling can pass the image's edge where halving had rounded up: a 5-wide image is 3 wide at
  // level 1, so a full crop there gives right = 5 at level -1, while the stored image ends at 4.
  right = std::min(right, storedSize(width_, stored) - 1);
  bottom = std::min(bottom, storedSize(height_, stored) - 1);
  if (!fitsInt32(left) || !fitsInt32(top) || !fitsInt32(right) || !fitsInt32(bottom)) {
    return QV_STATUS_MG2_REGION_OUTSIDE;
  }
  region = MG2Rect{int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG2DBInfo::getSizeAtLevel(int32_t level, uint32_t &width, uint32_t &height) const {
  MG2Rect region;
  const QVStatusCode status = getRegionAtLevel(level, region);
  if (status != QV_STATUS_SUCCESS) return status;
  width = static_cast<uint32_t>(region.width());
  height = static_cast<uint32_t>(region.height());
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG2DBInfo::mapScene(const MG2Rect &rect, int32_t level, MG2Rect &stored, int32_t &storedLevel) const {
  MG2Rect region;
  const QVStatusCode status = getRegionAtLevel(level, region);
  if (status != QV_STATUS_SUCCESS) return status;
  // The sums are taken in 64 bits so that a far-off rectangle cannot wrap into the region; once
  // inside it, they fit in 32 bits because the region does.
  const int64_t left = int64_t(rect.left) + region.left, top = int64_t(rect.top) + region.top;
  const int64_t right = int64_t(rect.right) + region.left, bottom = int64_t(rect.bottom) + region.top;
  if (rect.isEmpty() || left < region.left || top < region.top || right > region.right || bottom > region.bottom) {
    return QV_STATUS_MG2_REGION_OUTSIDE;
  }
  stored = MG2Rect{int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
  storedLevel = level + int32_t(crop_.level);
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
