#include "mg3/decode/DecodeBase.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "QVICheckedSize.h"

namespace Quovane {

DecodeBase::DecodeBase(const MG3ImageInfo &info, MG3PlaneStoreClient *client, QVIInterruptDelegate *interrupt)
    : info_(info), client_(client), interrupt_(interrupt) {}

DecodeBase::~DecodeBase() {}

QVStatusCode DecodeBase::getBandRows(const int32_t **rows, int32_t subband, int32_t row, int32_t x0, int32_t x1) {
  if (subband < 0 || subband >= info_.getSubbandCount()) return QV_STATUS_SUCCESS;
  const MG3LevelEntry &e = info_.entry(static_cast<uint8_t>(subband));
  if (x0 < 0 || x0 > x1 || int64_t(x1) >= e.width || row < 0 || int64_t(row) >= e.height)
    return QV_STATUS_MG3_BAD_REQUEST;
  if (!cache_) {
    DecodeStripCache *cache;
    const QVStatusCode status = DecodeStripCache::create(info_, cache);
    if (status != QV_STATUS_SUCCESS) return status;
    cache_.reset(cache);
  }
  return cache_->getRows(*this, rows, static_cast<uint8_t>(subband), row, x0, x1);
}

void DecodeBase::clearCache() {
  if (cache_) stripsBefore_ += cache_->getStripsDecoded();
  cache_.reset();
}

bool DecodeBase::reserve(size_t values) {
  if (values <= temporaryCapacity_) return true;
  temporary_.reset(new (std::nothrow) int32_t[values]);
  temporaryCapacity_ = temporary_ ? values : 0;
  return temporary_ != nullptr;
}

QVStatusCode DecodeBase::decodeRect(int32_t *const *out, uint8_t subband, const MG3Rect &rect) {
  if (!client_) return QV_STATUS_MG3_INVALID_STATE;
  const uint16_t bands = info_.getBands();
  if (!records_) {
    records_.reset(new (std::nothrow) MG3PlaneDesc[size_t(bands) * SubblockDecode::kPlanes]);
    outputs_.reset(new (std::nothrow) int32_t *[bands]);
    if (!records_ || !outputs_) {
      records_.reset();
      return QV_STATUS_MG3_OUT_OF_MEMORY;
    }
  }
  const int32_t s = info_.getSubblockSize();
  const MG3LevelEntry &e = info_.entry(subband);
  for (int32_t row = rect.y0 / s; row <= rect.y1 / s; ++row) {
    for (int32_t column = rect.x0 / s; column <= rect.x1 / s; ++column) {
      const uint32_t index = uint32_t(row) * e.columns + uint32_t(column);
      QVStatusCode status = decodeSubblock(subband, index, rect, out);
      if (status == QV_STATUS_SUCCESS && interrupt_) status = interrupt_->getInterrupt();
      if (status != QV_STATUS_SUCCESS) return status;
    }
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode DecodeBase::decodeSubblock(uint8_t subband, uint32_t index, const MG3Rect &rect, int32_t *const *out) {
  MG3Rect block;
  info_.subblockRect(subband, index, block);
  const MG3Rect overlap(std::max(block.x0, rect.x0), std::max(block.y0, rect.y0), std::min(block.x1, rect.x1),
                        std::min(block.y1, rect.y1));
  if (overlap.x1 < overlap.x0 || overlap.y1 < overlap.y0) return QV_STATUS_SUCCESS;
  const uint16_t bands = info_.getBands();
  const size_t stride = size_t(rect.width());
  const size_t columns = size_t(overlap.width()), offset = size_t(overlap.x0 - rect.x0);

  QVStatusCode status = client_->readSubblockPlanes(subband, index, records_.get());
  if (status != QV_STATUS_SUCCESS) return status;
  if (!SubblockDecode::hasPresentPlanes(records_.get(), bands)) {
    // Nothing stored: zeros, without running the decoder.
    for (uint16_t b = 0; b < bands; ++b)
      for (int32_t y = overlap.y0; y <= overlap.y1; ++y)
        std::memset(out[b] + size_t(y - rect.y0) * stride + offset, 0, columns * sizeof(int32_t));
    return QV_STATUS_SUCCESS;
  }
  SubblockDesc desc;
  makeSubblockDesc(desc, info_, subband, index);
  decoder_.setDesc(desc);
  ++subblocksDecoded_;
  if (overlap == block) {
    for (uint16_t b = 0; b < bands; ++b) outputs_[b] = out[b] + size_t(block.y0 - rect.y0) * stride + offset;
    return decoder_.decode(records_.get(), outputs_.get(), stride);
  }
  const size_t width = size_t(block.width()), perBand = width * size_t(block.height());
  size_t bytes;
  if (!checkedMul(perBand, bands, sizeof(int32_t), bytes) || !reserve(bytes / sizeof(int32_t)))
    return QV_STATUS_MG3_OUT_OF_MEMORY;
  for (uint16_t b = 0; b < bands; ++b) outputs_[b] = temporary_.get() + size_t(b) * perBand;
  status = decoder_.decode(records_.get(), outputs_.get(), width);
  if (status != QV_STATUS_SUCCESS) return status;
  const size_t from = size_t(overlap.x0 - block.x0);
  for (uint16_t b = 0; b < bands; ++b)
    for (int32_t y = overlap.y0; y <= overlap.y1; ++y)
      std::memcpy(out[b] + size_t(y - rect.y0) * stride + offset, outputs_[b] + size_t(y - block.y0) * width + from,
                  columns * sizeof(int32_t));
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
