/*
 * Pulls finished rows from the wavelet pipe and writes them as clamped, narrowed samples into the
 * caller's raster buffer. The order is create, setOutputRange and allocateRows, then begin, then
 * decodeStrip from the top strip down. A serial pool takes one row at a time through a small row
 * buffer; otherwise two jobs take turns, one being written out by workers while the pipe fills the
 * other. The pipe itself runs on the calling thread in both cases.
 */
#include "mg3/decode/PipelinedWaveletDecoder.h"

#include <algorithm>
#include <new>

#include "QVICheckedSize.h"
#include "mg3/decode/MG3SampleOutput.h"

namespace Quovane {

PipelinedWaveletDecoder::PipelinedWaveletDecoder(const MG3Rect &region, uint16_t bands, DecodeBase *base, Pipe *pipe)
    : region_(region), bands_(bands), base_(base), pipe_(pipe), pool_(QVWorkerPool::current()) {}

QVStatusCode PipelinedWaveletDecoder::create(const MG3Rect &region, uint8_t levels, int32_t levelHeight,
                                             int32_t levelWidth, uint16_t bands, int32_t decodeLevel, DecodeBase *base,
                                             std::unique_ptr<PipelinedWaveletDecoder> &out) {
  out.reset();
  if (!Pipe::accepts(levels, levelHeight, levelWidth, bands, region, decodeLevel)) return QV_STATUS_MG3_BAD_REQUEST;
  Pipe *pipe = levels > 0 ? Pipe::create(levels, levelHeight, levelWidth, bands, region, decodeLevel)
                          : Pipe::createLowBand(levelHeight, levelWidth, decodeLevel, bands, region);
  if (!pipe) return QV_STATUS_MG3_OUT_OF_MEMORY;
  out.reset(new (std::nothrow) PipelinedWaveletDecoder(region, bands, base, pipe));
  if (!out) {
    // The constructor that would have taken ownership never ran, so the pipe must be deleted by
    // hand.
    delete pipe;
    return QV_STATUS_MG3_OUT_OF_MEMORY;
  }
  return QV_STATUS_SUCCESS;
}

void PipelinedWaveletDecoder::setOutputRange(int32_t minimum, int32_t maximum, int32_t outputType) {
  outputType_ = outputType;
  // For an unsupported type the flag turns false and decodeStrip refuses before it uses low_ and
  // high_.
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
  // One row per band, laid end to end: with a width of 100, band 2 starts at value 200.
  for (uint16_t b = 0; b < bands_; ++b) rows_[b] = values_.get() + size_t(b) * size_t(region_.width());
  if (pool_.isSerial()) return QV_STATUS_SUCCESS;
  jobs_.reset(new (std::nothrow) RowWriteJob[kJobs]);
  bool made = jobs_ != nullptr;
  for (int i = 0; made && i < kJobs; ++i) made = jobs_[i].allocate(kRowsPerJob, bands_, size_t(region_.width()));
  // Releasing everything also clears rows_, so begin and decodeStrip cannot run on half-made jobs.
  if (!made) {
    release();
    return QV_STATUS_MG3_OUT_OF_MEMORY;
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode PipelinedWaveletDecoder::begin() {
  // rows_ doubles as the sign that allocateRows succeeded.
  if (!rows_) return QV_STATUS_MG3_INVALID_STATE;
  pipe_->reset();
  return QV_STATUS_SUCCESS;
}

QVStatusCode PipelinedWaveletDecoder::decodeStrip(const MG3Rect &strip, QVIRasterBuffer &buffer) {
  if (!rangeKnown_) return QV_STATUS_MG3_NOT_IMPLEMENTED;
  if (!rows_) return QV_STATUS_MG3_INVALID_STATE;
  const uint32_t bytes = mg3OutputBytes(outputType_);
  const size_t width = size_t(region_.width());
  // A strip spans the region's full width because the pipe delivers whole rows into buffers of
  // that width.
  bool fits = strip.x0 == region_.x0 && strip.x1 == region_.x1 && buffer.getNumCols() == width &&
              int64_t(buffer.getNumRows()) == strip.height() && buffer.getNumBands() == bands_;
  for (uint16_t b = 0; fits && b < bands_; ++b) fits = buffer.getSampleSize(b) == bytes;
  if (!fits) return QV_STATUS_MG3_BAD_REQUEST;
  if (jobs_) return decodeSideBySide(strip, buffer);
  // Each row is written out before the next getRows call overwrites the same row buffer.
  for (int32_t r = strip.y0; r <= strip.y1; ++r) {
    const QVStatusCode status = pipe_->getRows(r, r, rows_.get(), *base_);
    if (status != QV_STATUS_SUCCESS) return status;
    const uint32_t row = uint32_t(r - strip.y0);
    for (uint16_t b = 0; b < bands_; ++b)
      mg3WriteSamples(outputType_, rows_[b], buffer.getWindowSamplePtr(0, row, b), width, low_, high_);
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode PipelinedWaveletDecoder::decodeSideBySide(const MG3Rect &strip, QVIRasterBuffer &buffer) {
  // The buffer is the caller's again only when both jobs have written, however the strip ends.
  struct Written {
    QVWorkerPool &pool;
    RowWriteJob *jobs;
    ~Written() {
      for (int i = 0; i < kJobs; ++i) pool.wait(jobs[i]);
    }
  } written{pool_, jobs_.get()};
  QVStatusCode status = QV_STATUS_SUCCESS;
  int next = 0;
  for (int32_t r = strip.y0; status == QV_STATUS_SUCCESS && r <= strip.y1; next = 1 - next) {
    RowWriteJob &job = jobs_[next];
    // Workers may still be reading this job's values from two runs ago, so the pipe must not
    // refill them before the wait ends.
    pool_.wait(job);
    // A strip of 40 rows goes out in runs of 16, 16 and 8; the 64-bit arithmetic keeps the
    // difference from overflowing.
    const uint32_t rows = uint32_t(std::min<int64_t>(kRowsPerJob, int64_t(strip.y1) - r + 1));
    // The pipe delivers straight into the job's memory, so rows_ no longer points into values_
    // after this.
    for (uint16_t b = 0; b < bands_; ++b) rows_[b] = job.band(b);
    status = pipe_->getRows(r, r + int32_t(rows) - 1, rows_.get(), *base_);
    // A failed run is never submitted; the loop ends and the guard above waits for the earlier
    // one.
    if (status == QV_STATUS_SUCCESS) {
      const uint32_t units = job.aim(buffer, uint32_t(r - strip.y0), rows, outputType_, low_, high_);
      pool_.submit(job, units, job.getWork(), true);
    }
    r += int32_t(rows);
  }
  return status;
}

void PipelinedWaveletDecoder::release() {
  // Workers may still use the jobs' values and targets, so these are freed only after the wait.
  if (jobs_)
    for (int i = 0; i < kJobs; ++i) pool_.wait(jobs_[i]);
  jobs_.reset();
  values_.reset();
  rows_.reset();
}

}  // namespace Quovane
