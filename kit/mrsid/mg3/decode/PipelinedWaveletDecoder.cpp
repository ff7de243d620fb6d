#include "mg3/decode/PipelinedWaveletDecoder.h"

#include <new>

#include "QVICheckedSize.h"
#include "mg3/decode/MG3SampleOutput.h"

namespace Quovane {

PipelinedWaveletDecoder::PipelinedWaveletDecoder(const MG3Rect &region, uint16_t bands, DecodeBase *base, Pipe *pipe)
    : region_(region), bands_(bands), base_(base), pipe_(pipe) {}

PipelinedWaveletDecoder *PipelinedWaveletDecoder::create(const MG3Rect &region, uint8_t levels, int32_t levelHeight,
                                                         int32_t levelWidth, uint16_t bands, int32_t decodeLevel,
                                                         DecodeBase *base) {
  Pipe *pipe = levels > 0 ? Pipe::create(levels, levelHeight, levelWidth, bands, region, decodeLevel)
                          : Pipe::createLowBand(levelHeight, levelWidth, decodeLevel, bands, region);
  if (!pipe) return nullptr;
  PipelinedWaveletDecoder *decoder = new (std::nothrow) PipelinedWaveletDecoder(region, bands, base, pipe);
  if (!decoder) delete pipe;
  return decoder;
}

void PipelinedWaveletDecoder::setOutputRange(int32_t minimum, int32_t maximum, int32_t outputType) {
  outputType_ = outputType;
  rangeKnown_ = mg3OutputRange(outputType, minimum, maximum, low_, high_);
}

QVStatusCode PipelinedWaveletDecoder::allocateRows() {
  size_t bytes;
  if (!checkedMul(size_t(region_.width()), bands_, sizeof(int32_t), bytes)) return QV_STATUS_MG3_OUT_OF_MEMORY;
  values_.reset(new (std::nothrow) int32_t[bytes / sizeof(int32_t)]);
  rows_.reset(new (std::nothrow) int32_t *[bands_]);
  if (!values_ || !rows_) {
    release();
    return QV_STATUS_MG3_OUT_OF_MEMORY;
  }
  for (uint16_t b = 0; b < bands_; ++b) rows_[b] = values_.get() + size_t(b) * size_t(region_.width());
  return QV_STATUS_SUCCESS;
}

QVStatusCode PipelinedWaveletDecoder::begin() {
  if (!rows_) return QV_STATUS_MG3_INVALID_STATE;
  pipe_->reset();
  return QV_STATUS_SUCCESS;
}

QVStatusCode PipelinedWaveletDecoder::decodeStrip(const MG3Rect &strip, QVIRasterBuffer &buffer) {
  if (!rangeKnown_) return QV_STATUS_MG3_NOT_IMPLEMENTED;
  if (!rows_) return QV_STATUS_MG3_INVALID_STATE;
  const uint32_t bytes = mg3OutputBytes(outputType_);
  const size_t width = size_t(region_.width());
  bool fits = strip.x0 == region_.x0 && strip.x1 == region_.x1 && buffer.getNumCols() == width &&
              int64_t(buffer.getNumRows()) == strip.height() && buffer.getNumBands() == bands_;
  for (uint16_t b = 0; fits && b < bands_; ++b) fits = buffer.getSampleSize(b) == bytes;
  if (!fits) return QV_STATUS_MG3_BAD_REQUEST;
  for (int32_t r = strip.y0; r <= strip.y1; ++r) {
    const QVStatusCode status = pipe_->getRows(r, r, rows_.get(), *base_);
    if (status != QV_STATUS_SUCCESS) return status;
    const uint32_t row = uint32_t(r - strip.y0);
    for (uint16_t b = 0; b < bands_; ++b)
      mg3WriteSamples(outputType_, rows_[b], buffer.getWindowSamplePtr(0, row, b), width, low_, high_);
  }
  return QV_STATUS_SUCCESS;
}

void PipelinedWaveletDecoder::release() {
  values_.reset();
  rows_.reset();
}

}  // namespace Quovane
