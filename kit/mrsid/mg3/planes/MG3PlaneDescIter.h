// Walks every plane descriptor slot of a planeset in storage order: for each subblock of the order, bands
// 0 to B-1, and in each band planes 0 to P-1. Steps of any size cost no more than one subblock step.
#pragma once

#include <cstdint>
#include <memory>

#include "mg3/planes/MG3PlaneID.h"
#include "mg3/ordering/MG3SubblockIter.h"

namespace Quovane {

class MG3PlaneDescIter {
 public:
  // False when the order code has no storage order, or the image cannot be walked in it; memory that runs
  // out throws std::bad_alloc.
  bool init(const MG3ImageInfo &info, int32_t orderCode);
  void begin();
  void next() { skip(1); }
  void skip(uint64_t count);

  bool ended() const { return !iter_ || iter_->ended(); }
  // The id of the current slot; the "any" id once ended.
  MG3PlaneID current() const {
    if (ended()) return MG3PlaneID();
    return MG3PlaneID(iter_->getSubband(), iter_->getSubblock(), static_cast<uint16_t>(band_),
                      static_cast<uint8_t>(plane_));
  }
  // band x planes per band + plane of the current slot.
  uint32_t getRecord() const { return band_ * planes_ + plane_; }
  uint32_t getRecordsPerSubblock() const { return perSubblock_; }

 private:
  // A step beyond the current band: it divides, and may move the subblock.
  void skipFar(uint64_t count);

  std::unique_ptr<MG3SubblockIter> iter_;
  uint32_t planes_ = 0;
  uint32_t perSubblock_ = 0;
  // The current slot within its subblock.
  uint32_t band_ = 0;
  uint32_t plane_ = 0;
};

// A scan takes one step a descriptor, nearly all of them inside one band.
inline void MG3PlaneDescIter::skip(uint64_t count) {
  if (count < planes_ - plane_ && !ended())
    plane_ += static_cast<uint32_t>(count);
  else
    skipFar(count);
}

}  // namespace Quovane
