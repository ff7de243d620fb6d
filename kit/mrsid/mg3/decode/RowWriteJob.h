// A run of rows that the pipe has delivered, as units for the worker pool: each unit clamps and narrows
// one band row into the strip's raster buffer, so that the pipe goes on with the next rows meanwhile.
// The rows are the job's own until it has been waited for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "QVIRasterBuffer.h"
#include "QVStatus.h"
#include "QVWorkGroup.h"

namespace Quovane {

class RowWriteJob : public QVWorkGroup {
 public:
  RowWriteJob() = default;
  // The owner waits for a busy job before it lets it go.
  ~RowWriteJob() override = default;

  // Room for `rows` rows of `bands` band rows of `width` values; false when out of memory.
  bool allocate(uint32_t rows, uint16_t bands, size_t width);
  // Where the pipe delivers the rows of band `band`, one after another, the job's first row first.
  int32_t *band(uint16_t band) { return values_.get() + size_t(band) * capacity_ * width_; }
  // The units that write the first `rows` rows to the buffer's window from row firstRow on, clamped to
  // [low, high] and narrowed to the output type (5 to 8).
  uint32_t aim(QVIRasterBuffer &buffer, uint32_t firstRow, uint32_t rows, int32_t outputType, int32_t low,
               int32_t high);
  // What the units aimed at take on one core, in nanoseconds.
  uint64_t getWork() const { return work_; }

 protected:
  void runUnit(uint32_t unit, uint32_t worker) noexcept override;

 private:
  uint32_t capacity_ = 0;
  uint16_t bands_ = 0;
  size_t width_ = 0;
  std::unique_ptr<int32_t[]> values_;
  std::unique_ptr<void *[]> targets_;
  int32_t outputType_ = 0, low_ = 0, high_ = 0;
  uint64_t work_ = 0;
};

}  // namespace Quovane
