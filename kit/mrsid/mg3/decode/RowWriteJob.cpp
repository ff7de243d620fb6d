#include "mg3/decode/RowWriteJob.h"

#include <new>

#include "QVICheckedSize.h"
#include "mg3/decode/MG3SampleOutput.h"

namespace Quovane {

namespace {

// Thousandths of a nanosecond a value takes to clamp, narrow and store in a raster buffer that a read
// touches for the first time, measured over whole reads of the wide benchmark images.
constexpr uint64_t kWorkPerValueThousandths = 3500;

}  // namespace

bool RowWriteJob::allocate(uint32_t rows, uint16_t bands, size_t width) {
  size_t bytes;
  if (!checkedMul(size_t(rows) * bands, width, sizeof(int32_t), bytes)) return false;
  values_.reset(new (std::nothrow) int32_t[bytes / sizeof(int32_t)]);
  targets_.reset(new (std::nothrow) void *[size_t(rows) * bands]);
  const bool made = values_ && targets_;
  capacity_ = made ? rows : 0;
  bands_ = bands;
  width_ = width;
  return made;
}

uint32_t RowWriteJob::aim(QVIRasterBuffer &buffer, uint32_t firstRow, uint32_t rows, int32_t outputType, int32_t low,
                          int32_t high) {
  outputType_ = outputType;
  low_ = low;
  high_ = high;
  for (uint32_t r = 0; r < rows; ++r)
    for (uint16_t b = 0; b < bands_; ++b)
      targets_[size_t(r) * bands_ + b] = buffer.getWindowSamplePtr(0, firstRow + r, b);
  work_ = uint64_t(rows) * bands_ * width_ * kWorkPerValueThousandths / 1000;
  return rows * bands_;
}

void RowWriteJob::runUnit(uint32_t unit, uint32_t) noexcept {
  const uint32_t row = unit / bands_;
  const uint16_t b = uint16_t(unit % bands_);
  mg3WriteSamples(outputType_, band(b) + size_t(row) * width_, targets_[unit], width_, low_, high_);
}

}  // namespace Quovane
