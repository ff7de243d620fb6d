// The conversion of a strip's synthesised planes into the raster buffer's window, in runs of rows:
// each unit of the worker pool converts one run, or the decoding thread converts them all.
#pragma once

#include <cstddef>
#include <cstdint>

#include "QVIRasterBuffer.h"
#include "QVISampleType.h"
#include "QVWorkGroup.h"
#include "mg2/transform/MG2Subband.h"

namespace Quovane {

class MG2ConvertJob : public QVWorkGroup {
 public:
  // Rows a unit converts.
  static constexpr uint32_t kRows = 8;

  MG2ConvertJob() = default;
  // The owner waits for a busy job before it lets it go.
  ~MG2ConvertJob() override = default;

  // Aims the job at width x height samples of the buffer's window from the first `bands` planes (1, 3
  // or 4) as samples of type (uint8, uint16, or float32 for 1 and 3 bands) with values up to max; the
  // units that convert them.
  uint32_t aim(QVIRasterBuffer &buffer, uint32_t bands, uint32_t width, uint32_t height, const MG2Subband &planes,
               QVISampleType type, float max);
  // What the units aimed at take on one core, in nanoseconds.
  uint64_t getWork() const;
  // Converts count rows from row first on.
  void convertRows(uint32_t first, uint32_t count) const;

 protected:
  void runUnit(uint32_t unit, uint32_t worker) noexcept override;

 private:
  template <typename T>
  void convert(uint32_t first, uint32_t count) const;

  void *out_[4] = {};
  const float *in_[4] = {};
  size_t outStride_ = 0, inStride_ = 0;
  uint32_t bands_ = 0, width_ = 0, height_ = 0;
  QVISampleType type_ = QVI_SAMPLE_INVALID;
  float max_ = 0;
};

}  // namespace Quovane
