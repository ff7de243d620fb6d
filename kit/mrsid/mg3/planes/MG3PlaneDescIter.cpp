#include "mg3/planes/MG3PlaneDescIter.h"

#include "mg3/container/MG3ImageInfo.h"

namespace Quovane {

bool MG3PlaneDescIter::init(const MG3ImageInfo &info, int32_t orderCode) {
  iter_.reset(makeSubblockIter(orderCode));
  planes_ = info.getPlanesPerBand();
  perSubblock_ = planes_ * info.getBands();
  if (!iter_ || perSubblock_ == 0 || !iter_->init(info)) {
    iter_.reset();
    return false;
  }
  begin();
  return true;
}

void MG3PlaneDescIter::begin() {
  iter_->reset();
  record_ = 0;
}

void MG3PlaneDescIter::skip(uint64_t count) {
  if (ended()) return;
  const uint64_t target = record_ + count;
  iter_->advance(target / perSubblock_);
  record_ = static_cast<uint32_t>(target % perSubblock_);
  if (ended()) record_ = 0;
}

}  // namespace Quovane
