/*
 * Checks requests for subband rows and passes them to a strip cache that is made on first need.
 * The cache decodes through decoder_, which decodeRect uses directly, without caching. Planning a
 * scene makes the same cache ahead of the requests, and clearing drops it until the next one.
 */
#include "mg3/decode/DecodeBase.h"

#include <new>

#include "QVWorkerPool.h"

namespace Quovane {

DecodeBase::DecodeBase(const MG3ImageInfo &info, MG3PlaneStoreClient *client, QVIInterruptDelegate *interrupt)
    : info_(info), decoder_(info, client, interrupt, QVWorkerPool::current()) {}

DecodeBase::~DecodeBase() {}

QVStatusCode DecodeBase::getBandRows(const int32_t **rows, int32_t subband, int32_t row, int32_t x0, int32_t x1) {
  if (subband < 0 || subband >= info_.getSubbandCount()) return QV_STATUS_SUCCESS;
  const MG3LevelEntry &e = info_.entry(static_cast<uint8_t>(subband));
  // Column x1 is included: in a subband 100 wide, 99 is the last one accepted and 100 is refused.
  if (x0 < 0 || x0 > x1 || int64_t(x1) >= e.width || row < 0 || int64_t(row) >= e.height)
    return QV_STATUS_MG3_BAD_REQUEST;
  const QVStatusCode status = makeCache();
  if (status != QV_STATUS_SUCCESS) return status;
  return cache_->getRows(rows, static_cast<uint8_t>(subband), row, x0, x1);
}

QVStatusCode DecodeBase::makeCache() {
  if (cache_) return QV_STATUS_SUCCESS;
  DecodeStripCache *cache;
  const QVStatusCode status = DecodeStripCache::create(info_, decoder_, cache);
  // On failure cache_ stays empty, so the next request tries again.
  if (status == QV_STATUS_SUCCESS) cache_.reset(cache);
  return status;
}

QVStatusCode DecodeBase::decodeRect(int32_t *const *out, uint8_t subband, const MG3Rect &rect) {
  return decoder_.decodeRect(out, subband, rect);
}

void DecodeBase::planScene(uint8_t synthesis, int32_t decodeLevel, int32_t levelWidth, int32_t levelHeight,
                           const MG3Rect &region) {
  // Allocated once with one entry for each subband, then filled anew for every scene.
  if (!reach_) reach_.reset(new (std::nothrow) MG3SubbandReach[info_.getSubbandCount()]);
  // Without room for the plan or a cache, nothing is decoded ahead; the requests find that out again.
  if (!reach_ || makeCache() != QV_STATUS_SUCCESS) return;
  mg3SubbandReach(info_.getSubbandCount(), synthesis, decodeLevel, levelWidth, levelHeight, region, reach_.get());
  cache_->planScene(reach_.get());
}

void DecodeBase::clearCache() {
  // The cache's count goes away with it, so it is added to the total first; getStripsDecoded()
  // therefore never drops.
  if (cache_) stripsBefore_ += cache_->getStripsDecoded();
  cache_.reset();
}

}  // namespace Quovane
