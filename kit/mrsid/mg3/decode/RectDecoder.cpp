/*
 * Decodes the part of a subband inside a rectangle, either at once through decodeRect or as a job
 * that goes through start and then finish or cancel. Both ways share the records and the
 * per-worker scratch buffers, which are made on first use and kept for later calls.
 */
#include "mg3/decode/RectDecoder.h"

#include <new>

namespace Quovane {

RectDecoder::RectDecoder(const MG3ImageInfo &info, MG3PlaneStoreClient *client, QVIInterruptDelegate *interrupt,
                         QVWorkerPool &pool)
    : info_(info), client_(client), interrupt_(interrupt), pool_(pool) {}

bool RectDecoder::makeBuffers() {
  // Each buffer is tested by itself, so a call after a failed allocation makes just what is still
  // lacking.
  if (!scratch_) scratch_.reset(new (std::nothrow) SubblockScratch[pool_.getThreadCount()]);
  if (!records_) records_.reset(new (std::nothrow) MG3PlaneDesc[size_t(info_.getBands()) * SubblockDecode::kPlanes]);
  return scratch_ && records_;
}

QVStatusCode RectDecoder::decodeRect(int32_t *const *out, uint8_t subband, const MG3Rect &rect) {
  if (!client_) return QV_STATUS_MG3_INVALID_STATE;
  if (!makeBuffers()) return QV_STATUS_MG3_OUT_OF_MEMORY;
  const int32_t s = info_.getSubblockSize();
  const MG3LevelEntry &e = info_.entry(subband);
  // The rectangle's ends are inclusive: with subblocks of 64, columns 100 to 200 touch subblock
  // columns 1 to 3.
  for (int32_t row = rect.y0 / s; row <= rect.y1 / s; ++row) {
    for (int32_t column = rect.x0 / s; column <= rect.x1 / s; ++column) {
      // Subblocks are numbered row by row: with 10 columns, row 2 and column 3 give 23.
      const uint32_t index = uint32_t(row) * e.columns + uint32_t(column);
      QVStatusCode status = client_->readSubblockPlanes(subband, index, records_.get());
      bool decoded = false;
      if (status == QV_STATUS_SUCCESS)
        status = scratch_[0].decode(info_, subband, index, rect, records_.get(), out, decoded);
      if (decoded) ++subblocksDecoded_;
      // The delegate is asked only after a success, so an interrupt cannot hide a read or decode
      // error.
      if (status == QV_STATUS_SUCCESS && interrupt_) status = interrupt_->getInterrupt();
      if (status != QV_STATUS_SUCCESS) return status;
    }
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode RectDecoder::start(SubblockJob &job, int32_t *const *out, uint8_t subband, const MG3Rect &rect,
                                const MG3ColorTransform *transform, bool ahead) {
  if (!client_) return QV_STATUS_MG3_INVALID_STATE;
  if (!makeBuffers()) return QV_STATUS_MG3_OUT_OF_MEMORY;
  uint32_t units = 0;
  const QVStatusCode status =
      job.prepare(info_, *client_, subband, rect, records_.get(), out, transform, scratch_.get(), units);
  if (status != QV_STATUS_SUCCESS) return status;
  pool_.submit(job, units, job.getWork(), !ahead);
  return QV_STATUS_SUCCESS;
}

QVStatusCode RectDecoder::finish(SubblockJob &job) {
  // The results are collected only once no worker is still running the job's units.
  pool_.wait(job);
  return job.collect(interrupt_, subblocksDecoded_);
}

// Without collect, the job's status is dropped and its subblocks are not added to the count.
void RectDecoder::cancel(SubblockJob &job) { pool_.wait(job); }

}  // namespace Quovane
