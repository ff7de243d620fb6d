// One strip of a subband in the strip cache: the coefficients of every band over a column range and
// the rows of one subblock row, each band's rows one after another. Its buffer grows but never shrinks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Quovane {

class Strip {
 public:
  Strip() = default;
  Strip(const Strip &) = delete;
  Strip &operator=(const Strip &) = delete;

  // Columns x0..x1 and rows y0..y1 (both non-empty) for every band; false when out of memory, leaving
  // the strip empty.
  bool reshape(uint16_t bands, int32_t x0, int32_t x1, int32_t y0, int32_t y1);

  bool holds(int32_t x0, int32_t x1, int32_t row) const {
    return valid_ && x0 == x0_ && x1 == x1_ && row >= y0_ && row <= y1_;
  }
  bool sameColumns(int32_t x0, int32_t x1) const { return valid_ && x0 == x0_ && x1 == x1_; }
  // Shaped for exactly these columns and rows, decoded or not.
  bool covers(int32_t x0, int32_t x1, int32_t y0, int32_t y1) const {
    return x0 == x0_ && x1 == x1_ && y0 == y0_ && y1 == y1_;
  }
  void markValid() { valid_ = true; }

  int32_t *const *bands() const { return bands_.get(); }
  const int32_t *row(uint16_t band, int32_t r) const { return bands_[band] + size_t(r - y0_) * width(); }
  size_t width() const { return size_t(x1_ - x0_) + 1; }
  size_t rows() const { return size_t(y1_ - y0_) + 1; }
  int32_t firstColumn() const { return x0_; }
  int32_t lastColumn() const { return x1_; }
  int32_t firstRow() const { return y0_; }
  int32_t lastRow() const { return y1_; }

 private:
  bool valid_ = false;
  int32_t x0_ = 0, x1_ = -1, y0_ = 0, y1_ = -1;
  uint16_t bandCount_ = 0;
  size_t capacity_ = 0;  // values
  std::unique_ptr<int32_t[]> values_;
  std::unique_ptr<int32_t *[]> bands_;
};

}  // namespace Quovane
