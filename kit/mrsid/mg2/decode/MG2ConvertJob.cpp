/*
 * Splits the colour conversion of a strip into units of kRows rows. aim records the pointers,
 * strides and sizes and has to come before getWork, runUnit and convertRows, which only read them.
 * It copies no samples, so buffer and planes must stay in place until the last unit is done. Units
 * write separate rows and therefore need no lock.
 */
#include "mg2/decode/MG2ConvertJob.h"

#include <algorithm>
#include <type_traits>

#include "mg2/decode/MG2ColorConvert.h"

namespace Quovane {

namespace {

// Thousandths of a nanosecond a sample takes to convert and store in a raster buffer that a read touches
// for the first time, measured over whole reads of the wide benchmark image.
constexpr uint64_t kWorkPerSampleThousandths = 3500;

}  // namespace

uint32_t MG2ConvertJob::aim(QVIRasterBuffer &buffer, uint32_t bands, uint32_t width, uint32_t height,
                            const MG2Subband &planes, QVISampleType type, float max) {
  bands_ = bands;
  width_ = width;
  height_ = height;
  type_ = type;
  max_ = max;
  for (uint32_t b = 0; b < bands; ++b) {
    out_[b] = buffer.getWindowBandData(uint16_t(b));
    in_[b] = planes.getPlane(b);
  }
  outStride_ = buffer.getTotalNumCols();
  inStride_ = planes.getStride();
  // Rounds up: 20 rows give 3 units, the last of which converts 4 rows.
  return (height + kRows - 1) / kRows;
}

uint64_t MG2ConvertJob::getWork() const {
  // Multiplies before dividing to keep the fraction: 256 x 8 samples in 3 bands give 21504 ns.
  return uint64_t(width_) * height_ * bands_ * kWorkPerSampleThousandths / 1000;
}

void MG2ConvertJob::runUnit(uint32_t unit, uint32_t) noexcept {
  convertRows(unit * kRows, std::min(kRows, height_ - unit * kRows));
}

void MG2ConvertJob::convertRows(uint32_t first, uint32_t count) const {
  switch (type_) {
    case QVI_SAMPLE_UINT8:
      convert<uint8_t>(first, count);
      break;
    case QVI_SAMPLE_UINT16:
      convert<uint16_t>(first, count);
      break;
    case QVI_SAMPLE_FLOAT32:
      convert<float>(first, count);
      break;
    default:
      break;
  }
}

template <typename T>
void MG2ConvertJob::convert(uint32_t first, uint32_t count) const {
  T *out[4] = {};
  const float *in[4] = {};
  for (uint32_t b = 0; b < bands_; ++b) {
    out[b] = static_cast<T *>(out_[b]) + size_t(first) * outStride_;
    in[b] = in_[b] + size_t(first) * inStride_;
  }
  // Float has no CMYK instantiation, so that branch is dropped at compile time and four float
  // bands would write nothing.
  if (bands_ == 1) {
    mg2ConvertGray(out[0], outStride_, in[0], inStride_, width_, count, max_);
  } else if (bands_ == 3) {
    mg2ConvertYIQToRGB(out, outStride_, in, inStride_, width_, count, max_);
  } else if constexpr (!std::is_same<T, float>::value) {
    mg2ConvertToCMYK(out, outStride_, in, inStride_, width_, count, max_);
  }
}

}  // namespace Quovane
