// Walks every sample of an Array2D in raster order, plane by plane and row by row; a jump by a count
// is allowed only from the start of the walk.
#pragma once

#include <cstdint>

#include "QVUtilException.h"
#include "mg2/transform/Array2D.h"

namespace Quovane {

template <typename T>
class Array2DCursor {
 public:
  // At the first sample of the array (borrowed), or at the end when it holds none.
  explicit Array2DCursor(Array2D<T> &array) : array_(array) { moveTo(0); }

  bool isAtEnd() const { return sample_ == nullptr; }
  // The current sample; not at the end.
  T &operator*() const { return *sample_; }

  // One sample on; nothing at the end.
  void next() {
    if (isAtEnd()) return;
    moved_ = true;
    if (++column_ < array_.getWidth()) {
      ++sample_;
      return;
    }
    column_ = 0;
    if (++row_ == array_.getHeight()) {
      row_ = 0;
      ++band_;
    }
    locate();
  }

  // count samples on from the start (to the end when the array holds fewer). QVUtilException with
  // QV_STATUS_MG2_BUFFER_MISMATCH_CURSOR once the cursor has moved.
  void advance(uint64_t count) {
    if (moved_) throw QVUtilException(QV_STATUS_MG2_BUFFER_MISMATCH_CURSOR);
    moved_ = count != 0;
    moveTo(count);
  }

 private:
  void moveTo(uint64_t index) {
    const uint64_t perPlane = uint64_t(array_.getWidth()) * array_.getHeight();
    if (perPlane == 0 || index / perPlane >= array_.getNumBands()) {
      band_ = array_.getNumBands();
    } else {
      band_ = uint32_t(index / perPlane);
      row_ = uint32_t(index % perPlane / array_.getWidth());
      column_ = uint32_t(index % perPlane % array_.getWidth());
    }
    locate();
  }

  // The sample at the position; a band without plane holds none, and past the last band there is none.
  void locate() {
    while (band_ < array_.getNumBands() && !array_.getPlane(band_)) {
      ++band_;
      row_ = column_ = 0;
    }
    sample_ = band_ < array_.getNumBands() ? array_.getPlane(band_) + row_ * array_.getStride() + column_ : nullptr;
  }

  Array2D<T> &array_;
  uint32_t band_ = 0;
  uint32_t row_ = 0;
  uint32_t column_ = 0;
  T *sample_ = nullptr;
  bool moved_ = false;
};

}  // namespace Quovane
