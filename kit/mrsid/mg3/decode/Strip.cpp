/*
 * Shapes a strip's storage for a new range, reusing the buffers where they suffice. Callers fill
 * the bands afterwards and then call markValid.
 */
#include "mg3/decode/Strip.h"

#include <new>

#include "QVICheckedSize.h"

namespace Quovane {

bool Strip::reshape(uint16_t bands, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  // Cleared first, so holds cannot match old coefficients under the new shape.
  valid_ = false;
  // Both ends are inclusive: columns 0 to 99 and rows 0 to 15 give 1600 values.
  const size_t perBand = (size_t(x1 - x0) + 1) * (size_t(y1 - y0) + 1);
  size_t bytes;
  if (!checkedMul(perBand, bands, sizeof(int32_t), bytes)) return false;
  const size_t values = bytes / sizeof(int32_t);
  if (values > capacity_) {
    values_.reset(new (std::nothrow) int32_t[values]);
    // A capacity of 0 after a failure makes the next non-empty reshape allocate again.
    capacity_ = values_ ? values : 0;
    if (!values_) return false;
  }
  if (bands != bandCount_ || !bands_) {
    bands_.reset(new (std::nothrow) int32_t *[bands]);
    bandCount_ = bands_ ? bands : 0;
    if (!bands_) return false;
  }
  for (uint16_t b = 0; b < bands; ++b) bands_[b] = values_.get() + size_t(b) * perBand;
  x0_ = x0;
  x1_ = x1;
  y0_ = y0;
  y1_ = y1;
  return true;
}

}  // namespace Quovane
