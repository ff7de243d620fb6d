// A block of a subband as read from its table entry: its index, rectangle and one band per colour
// component (null for a band without data), which it owns.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "mg2/format/MG2Band.h"
#include "mg2/format/MG2Rect.h"

namespace Quovane {

class MG2Block {
 public:
  MG2Block(uint32_t bands, uint32_t index, const MG2Rect &rect) : index_(index), rect_(rect), bands_(bands) {}

  uint32_t getNumBands() const { return static_cast<uint32_t>(bands_.size()); }
  uint32_t getIndex() const { return index_; }
  const MG2Rect &getRect() const { return rect_; }
  MG2Band *getBand(uint32_t band) const { return band < bands_.size() ? bands_[band].get() : nullptr; }
  void setBand(uint32_t band, std::unique_ptr<MG2Band> value) { bands_.at(band) = std::move(value); }

 private:
  uint32_t index_;
  MG2Rect rect_;
  std::vector<std::unique_ptr<MG2Band>> bands_;
};

}  // namespace Quovane
