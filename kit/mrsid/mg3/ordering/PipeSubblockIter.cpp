/*
 * Walks subblocks by one running position, which locate() translates into a subband and a raster
 * index after every reset or advance.
 */
#include "mg3/ordering/PipeSubblockIter.h"

namespace Quovane {

bool PipeSubblockIter::init(const MG3ImageInfo &info) {
  ordering_.reset(OrderingPipe::create(info));
  if (!ordering_) return false;
  reset();
  return true;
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
  // Comparing with the remainder keeps position_ + count from overflowing: with 10 subblocks and
  // position 7, any count from 3 up gives 10.
  position_ = count >= total - position_ ? total : position_ + count;
  locate();
}

}  // namespace Quovane
