#include "mg3/ordering/PipeSubblockIter.h"

namespace Quovane {

QVStatusCode PipeSubblockIter::init(const MG3ImageInfo &info) {
  const QVStatusCode status = OrderingPipe::create(info, ordering_);
  if (status == QV_STATUS_SUCCESS) reset();
  return status;
}

void PipeSubblockIter::locate() {
  uint8_t subband;
  uint32_t row, column;
  if (ordering_->subblockAt(position_, subband, row, column))
    setCurrent(subband, row * ordering_->blocksAcross()[subband] + column);
  else
    setEnded();
}

void PipeSubblockIter::reset() {
  position_ = 0;
  locate();
}

void PipeSubblockIter::advance(uint64_t count) {
  if (ended()) return;
  const uint64_t total = ordering_->getSubblockCount();
  position_ = count >= total - position_ ? total : position_ + count;
  locate();
}

}  // namespace Quovane
