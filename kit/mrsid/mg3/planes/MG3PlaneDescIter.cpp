/*
 * Steps a band and plane pair through each subblock and moves the subblock iterator when a step
 * passes the last band; begin needs a successful init.
 */
#include "mg3/planes/MG3PlaneDescIter.h"

#include "mg3/container/MG3ImageInfo.h"
#include "mg3/ordering/MG3SubblockIterFactory.h"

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
  band_ = plane_ = 0;
}

void MG3PlaneDescIter::skipFar(uint64_t count) {
  if (ended()) return;
  // With 3 bands of 32 planes, 5 steps from band 2, plane 30 (record 94) give 99: one subblock on,
  // record 3, so band 0, plane 3.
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
