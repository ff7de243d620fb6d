/*
 * Scans a subblock's plane records for the first unbroken run in each band, then steers the cursor
 * from band to band by those runs.
 */
#include "mg3/coding/Subblock.h"

#include <algorithm>
#include <new>

namespace Quovane {

bool Subblock::start(const MG3PlaneDesc *records) {
  const uint16_t bands = desc_.bands;
  if (bands > runCapacity_) {
    // One block holds both arrays; a later start with fewer bands keeps it and the old split
    // point.
    runs_.reset(new (std::nothrow) uint8_t[2 * size_t(bands)]);
    runCapacity_ = runs_ ? bands : 0;
    if (!runs_) return false;
    first_ = runs_.get();
    last_ = first_ + bands;
  }
  lowestFirst_ = kPlanes;
  for (uint16_t b = 0; b < bands; ++b) {
    const MG3PlaneDesc *planes = records + size_t(b) * kPlanes;
    unsigned first = 0;
    while (first < kPlanes && !planes[first].isPresent()) ++first;
    unsigned last = first;
    while (last + 1 < kPlanes && planes[last + 1].isPresent()) ++last;
    first_[b] = uint8_t(first);
    last_[b] = uint8_t(first < kPlanes ? last : kPlanes - 1);
    lowestFirst_ = std::min(lowestFirst_, first);
  }
  band_ = 0;
  moveTo(1);
  return true;
}

void Subblock::nextBand() {
  ++band_;
  moveTo(std::max(lowestFirst_, 1u));
}

}  // namespace Quovane
