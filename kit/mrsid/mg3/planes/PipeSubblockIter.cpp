/*
 * Walks subblocks by one linear position that the ordering turns into subband, row and column;
 * init must succeed before reset, which already asks the ordering.
 */
#include "mg3/planes/PipeSubblockIter.h"

#include <new>

#include "mg3/container/MG3ImageInfo.h"

namespace Quovane {

bool PipeSubblockIter::init(const MG3ImageInfo &info) {
  ordering_.reset(OrderingPipe::create(info));
  across_.reset(new (std::nothrow) uint32_t[info.getSubbandCount()]);
  if (!ordering_ || !across_) return false;
  for (unsigned k = 0; k < info.getSubbandCount(); ++k) across_[k] = info.entry(k).columns;
  reset();
  return true;
}

void PipeSubblockIter::locate() {
  uint8_t subband;
  uint32_t row, column;
  // Subblocks number row by row: row 2, column 3 of a subband 5 across is 2 x 5 + 3 = 13.
  if (ordering_->subblockAt(position_, subband, row, column))
    setCurrent(subband, row * across_[subband] + column);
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
  // Comparing with what remains keeps a huge count from wrapping position_ + count.
  position_ = count >= total - position_ ? total : position_ + count;
  locate();
}

}  // namespace Quovane
