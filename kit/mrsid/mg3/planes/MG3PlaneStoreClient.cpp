/*
 * Clips subblock ranges to a subband's grid and, as the default presence test, reads subblocks one
 * by one until a stored plane turns up.
 */
#include "mg3/planes/MG3PlaneStoreClient.h"

#include <algorithm>
#include <memory>
#include <new>

#include "mg3/container/MG3ImageInfo.h"

namespace Quovane {

bool MG3PlaneStoreClient::clampRange(uint8_t subband, uint32_t first, uint32_t last, uint32_t &end) const {
  if (subband >= info_.getSubbandCount() || first > last) return false;
  const MG3LevelEntry &e = info_.entry(subband);
  const uint64_t count = uint64_t(e.rows) * e.columns;
  // On a grid of 4 by 5 subblocks, the range 18 to 0xFFFFFFFF gives end 20; adding 1 in 32 bits
  // would wrap to 0.
  end = uint32_t(std::min<uint64_t>(uint64_t(last) + 1, count));
  return first < end;
}

bool MG3PlaneStoreClient::hasPlanes(uint8_t subband, uint32_t first, uint32_t last) {
  uint32_t end = 0;
  if (!clampRange(subband, first, last, end)) return false;
  const size_t count = size_t(info_.getBands()) * MG3ImageInfo::kPlanesPerBand;
  std::unique_ptr<MG3PlaneDesc[]> records(new (std::nothrow) MG3PlaneDesc[count]);
  // Without memory to look, the answer is true, as for a failed read.
  if (!records) return true;
  for (uint32_t k = first; k < end; ++k) {
    if (readSubblockPlanes(subband, k, records.get()) != QV_STATUS_SUCCESS) return true;
    for (size_t i = 0; i < count; ++i)
      if (records[i].isPresent()) return true;
  }
  return false;
}

}  // namespace Quovane
