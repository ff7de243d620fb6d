// The in-memory index of one generation-2 image: its layout, crop, dither setting and one subband
// index per subband. It answers the presented region and size at each level and maps scenes into
// the stored image.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "QVMutex.h"
#include "QVStatus.h"
#include "mg2/format/MG2FileHeader.h"
#include "mg2/format/MG2Rect.h"
#include "mg2/format/MG2SubbandInfo.h"

namespace Quovane {

class MG2Subband;

class MG2DBInfo {
 public:
  MG2DBInfo(bool dither, bool locking) : dither_(dither), locking_(locking) {}

  // A stored side of `size` samples at a level: halved, rounding up, per positive level and doubled per
  // negative one. Levels beyond any addressable one are held there, so the shifts stay defined.
  static int64_t storedSize(uint32_t size, int32_t level);
  virtual ~MG2DBInfo();
  MG2DBInfo(const MG2DBInfo &) = delete;
  MG2DBInfo &operator=(const MG2DBInfo &) = delete;

  // Take and release the mutex only when locking is on; QV_STATUS_SUCCESS otherwise.
  virtual QVStatusCode lock();
  virtual QVStatusCode unlock();
  virtual QVStatusCode lockMutex();
  virtual QVStatusCode unlockMutex();
  // A new database over the same image, owned by the caller, or null.
  virtual MG2DBInfo *clone() = 0;
  virtual QVStatusCode openStream();
  virtual QVStatusCode closeStream();

  // The presented region at level a (stored level a + crop level), in stored coordinates at that
  // level: QV_STATUS_MG2_REGION_OUTSIDE when the level's region cannot be expressed.
  QVStatusCode getRegionAtLevel(int32_t level, MG2Rect &region) const;
  QVStatusCode getSizeAtLevel(int32_t level, uint32_t &width, uint32_t &height) const;
  // Maps a rectangle of the presented image at level a into the stored image:
  // QV_STATUS_MG2_REGION_OUTSIDE unless it lies inside the presented region.
  QVStatusCode mapScene(const MG2Rect &rect, int32_t level, MG2Rect &stored, int32_t &storedLevel) const;

  // A new subband tree for the region at stored level a; raises the tree's statuses
  // (QV_STATUS_MG2_SUBBAND_REGION, QV_STATUS_MG2_SUBBAND_DEPTH).
  std::unique_ptr<MG2Subband> newSubbandTree(const MG2Rect &region, int32_t level) const;

  // The size of subband s (0 for an empty band).
  void getSubbandSize(uint32_t subband, uint32_t &width, uint32_t &height) const;

  uint32_t getWidth() const { return width_; }
  uint32_t getHeight() const { return height_; }
  uint32_t getNumLevels() const { return levels_; }
  uint32_t getNumBands() const { return bands_; }
  uint32_t getNumSubbands() const { return static_cast<uint32_t>(subbands_.size()); }
  bool hasCrop() const { return hasCrop_; }
  const MG2CropRecord &getCrop() const { return crop_; }
  bool getDither() const { return dither_; }
  void getVersion(uint8_t &major, uint8_t &minor, uint8_t &revision) const;
  // Null for a subband without a table or blocks.
  MG2SubbandInfo *getSubbandInfo(uint32_t subband) const;

 protected:
  void setImageLayout(const MG2FileHeader &header);
  void setCrop(const MG2CropRecord &crop);
  void setSubbandInfo(uint32_t subband, std::unique_ptr<MG2SubbandInfo> info);

 private:
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  uint32_t levels_ = 0;
  uint32_t bands_ = 0;
  bool hasCrop_ = false;
  MG2CropRecord crop_;
  bool dither_;
  bool locking_;
  uint8_t version_[3] = {};
  std::vector<std::unique_ptr<MG2SubbandInfo>> subbands_;
  QVMutex mutex_;
};

}  // namespace Quovane
