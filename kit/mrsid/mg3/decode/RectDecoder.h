// Decodes the subblocks of a subband that cross a rectangle into per-band buffers of the rectangle's
// size: on the calling thread, one subblock after another, or as a job whose subblocks the worker pool
// decodes side by side. Either way the plane store is read and the interrupt delegate asked on the
// calling thread, and the answer is the one of the serial decode. Each worker has its own pooled buffers.
#pragma once

#include <cstdint>
#include <memory>

#include "QVIInterruptDelegate.h"
#include "QVWorkerPool.h"
#include "mg3/container/MG3ImageInfo.h"
#include "mg3/container/MG3Rect.h"
#include "mg3/decode/SubblockJob.h"
#include "mg3/decode/SubblockScratch.h"
#include "mg3/planes/MG3PlaneStoreClient.h"
#include "mg3/transform/MG3ColorTransform.h"

namespace Quovane {

class RectDecoder {
 public:
  // All borrowed; the client and the interrupt delegate may be null.
  RectDecoder(const MG3ImageInfo &info, MG3PlaneStoreClient *client, QVIInterruptDelegate *interrupt,
              QVWorkerPool &pool);
  RectDecoder(const RectDecoder &) = delete;
  RectDecoder &operator=(const RectDecoder &) = delete;

  // Every subblock of the subband that crosses the rectangle, on this thread, into out[band] (rows of the
  // rectangle's width one after another). The interrupt delegate is asked after every subblock.
  // QV_STATUS_MG3_INVALID_STATE without a client.
  QVStatusCode decodeRect(int32_t *const *out, uint8_t subband, const MG3Rect &rect);

  // Whether the pool has threads to decode jobs with.
  bool isParallel() const { return !pool_.isSerial(); }
  // Reads the planes of the rectangle's subblocks into the job and hands it to the pool, behind what
  // is queued when it is decoded ahead, else before; the units run transform (null: none) on what they
  // decode. The buffers must stay until the job is finished or cancelled. A failed read shows when the
  // job is finished; QV_STATUS_MG3_OUT_OF_MEMORY and QV_STATUS_MG3_INVALID_STATE (no client) here, with
  // nothing started.
  QVStatusCode start(SubblockJob &job, int32_t *const *out, uint8_t subband, const MG3Rect &rect,
                     const MG3ColorTransform *transform, bool ahead);
  // Waits for a started job and answers as decodeRect would have.
  QVStatusCode finish(SubblockJob &job);
  // Waits for a started job and forgets it.
  void cancel(SubblockJob &job);

  void setInterruptDelegate(QVIInterruptDelegate *interrupt) { interrupt_ = interrupt; }
  // Subblocks the bit-plane decoder ran on (for tests and benchmarks).
  uint64_t getSubblocksDecoded() const { return subblocksDecoded_; }

 private:
  // The buffers of every worker of the pool and the records the plane store reads into; false when out
  // of memory.
  bool makeBuffers();

  const MG3ImageInfo &info_;
  MG3PlaneStoreClient *client_;
  QVIInterruptDelegate *interrupt_;
  QVWorkerPool &pool_;
  uint64_t subblocksDecoded_ = 0;
  // Worker 0's buffers serve the serial decode.
  std::unique_ptr<SubblockScratch[]> scratch_;
  // What a subblock's planes are read into on the calling thread, for the serial decode and for jobs.
  std::unique_ptr<MG3PlaneDesc[]> records_;
};

}  // namespace Quovane
