#include "mg3/planes/MG3PlaneDescIter.h"

#include "mg3/container/MG3ImageInfo.h"
#include "mg3/ordering/MG3SubblockIterFactory.h"

namespace Quovane {

QVStatusCode MG3PlaneDescIter::init(const MG3ImageInfo &info, int32_t orderCode) {
  planes_ = info.getPlanesPerBand();
  perSubblock_ = planes_ * info.getBands();
  QVStatusCode status = perSubblock_ == 0 ? QV_STATUS_MG3_BAD_REQUEST : makeSubblockIter(orderCode, iter_);
  if (status == QV_STATUS_SUCCESS) status = iter_->init(info);
  if (status != QV_STATUS_SUCCESS) {
    iter_.reset();
    return status;
  }
  begin();
  return QV_STATUS_SUCCESS;
}

void MG3PlaneDescIter::begin() {
  iter_->reset();
  band_ = plane_ = 0;
}

void MG3PlaneDescIter::skipFar(uint64_t count) {
  if (ended()) return;
  uint64_t target = getRecord() + count;
  if (target >= perSubblock_) {
    // Most of these steps reach the next subblock; only a longer skip divides.
    const uint64_t subblocks = target < 2 * uint64_t(perSubblock_) ? 1 : target / perSubblock_;
    iter_->advance(subblocks);
    target -= subblocks * perSubblock_;
  }
  const uint32_t record = ended() ? 0 : static_cast<uint32_t>(target);
  band_ = record < planes_ ? 0 : record / planes_;
  plane_ = record - band_ * planes_;
}

}  // namespace Quovane
