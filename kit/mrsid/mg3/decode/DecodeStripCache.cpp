#include "mg3/decode/DecodeStripCache.h"

#include <algorithm>
#include <new>

#include "mg3/decode/DecodeBase.h"

namespace Quovane {

DecodeStripCache::DecodeStripCache(const MG3ImageInfo &info, MG3ColorTransform *transform)
    : info_(info), transform_(transform) {}

QVStatusCode DecodeStripCache::create(const MG3ImageInfo &info, DecodeStripCache *&out) {
  out = nullptr;
  MG3ColorTransform *transform = nullptr;
  const QVStatusCode status = MG3ColorTransform::create(info.getTransform(), info.getBands(), transform);
  if (status != QV_STATUS_SUCCESS) return status;
  std::unique_ptr<DecodeStripCache> cache(new (std::nothrow) DecodeStripCache(info, transform));
  if (!cache) {
    delete transform;
    return QV_STATUS_MG3_OUT_OF_MEMORY;
  }
  cache->strips_.reset(new (std::nothrow) Strip[info.getSubbandCount()]);
  if (!cache->strips_) return QV_STATUS_MG3_OUT_OF_MEMORY;
  out = cache.release();
  return QV_STATUS_SUCCESS;
}

QVStatusCode DecodeStripCache::getRows(DecodeBase &base, const int32_t **rows, uint8_t subband, int32_t row, int32_t x0,
                                       int32_t x1) {
  Strip &strip = strips_[subband];
  const uint16_t bands = info_.getBands();
  if (!strip.holds(x0, x1, row)) {
    const int32_t s = info_.getSubblockSize();
    const int32_t first = row - row % s;
    const int32_t last = std::min<int64_t>(int64_t(first) + s, info_.entry(subband).height) - 1;
    if (!strip.reshape(bands, x0, x1, first, last)) return QV_STATUS_MG3_OUT_OF_MEMORY;
    const QVStatusCode status = base.decodeRect(strip.bands(), subband, MG3Rect(x0, first, x1, last));
    if (status != QV_STATUS_SUCCESS) return status;
    if (transform_->isActive()) transform_->apply(strip.bands(), 1, strip.width() * strip.rows());
    strip.markValid();
    ++stripsDecoded_;
  }
  for (uint16_t b = 0; b < bands; ++b) rows[b] = strip.row(b, row);
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
