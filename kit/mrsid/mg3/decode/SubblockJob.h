// The subblocks of one rectangle of a subband as units for the worker pool. Preparing the job reads each
// subblock's plane records on the calling thread and copies their bytes into the unit, so that no unit
// touches the plane store; a unit then decodes its subblock into the rectangle's buffers with the buffers
// of the worker that runs it and runs the image's colour transform on what it wrote. Collecting answers
// as decoding the subblocks one after another would: the first failing unit's status, or the interrupt
// delegate's answer after a unit.
#pragma once

#include <cstdint>
#include <memory>

#include "QVIInterruptDelegate.h"
#include "QVWorkGroup.h"
#include "mg3/container/MG3ImageInfo.h"
#include "mg3/container/MG3Rect.h"
#include "mg3/decode/SubblockScratch.h"
#include "mg3/planes/MG3PlaneStoreClient.h"
#include "mg3/transform/MG3ColorTransform.h"

namespace Quovane {

class SubblockJob : public QVWorkGroup {
 public:
  SubblockJob() = default;
  // The owner waits for a busy job before it lets it go.
  ~SubblockJob() override = default;

  // Reads the planes of every subblock of the subband that crosses the rectangle, row by row and left to
  // right, into units that decode into out[band] (the rectangle's buffers, rows as wide as it) with
  // scratch[worker], then transform (null: none) on their part. A failed read becomes the status of its
  // unit, and no later subblock is read. The units to submit come back in units.
  // QV_STATUS_MG3_OUT_OF_MEMORY when the units cannot be held.
  QVStatusCode prepare(const MG3ImageInfo &info, MG3PlaneStoreClient &client, uint8_t subband, const MG3Rect &rect,
                       int32_t *const *out, const MG3ColorTransform *transform, SubblockScratch *scratch,
                       uint32_t &units);
  // What the units prepared take on one core, in nanoseconds.
  uint64_t getWork() const { return work_; }
  // After the job has run: the first unit's failure in order, with the delegate (may be null) asked after
  // every unit that succeeded, as a serial decode asks it. decoded grows by the units that ran the
  // bit-plane decoder, up to the one that answers.
  QVStatusCode collect(QVIInterruptDelegate *interrupt, uint64_t &decoded) const;

 protected:
  void runUnit(uint32_t unit, uint32_t worker) noexcept override;

 private:
  struct Unit {
    uint32_t index = 0;
    QVStatusCode status = QV_STATUS_SUCCESS;
    bool decoded = false;
    std::unique_ptr<MG3PlaneDesc[]> records;
    std::unique_ptr<uint8_t[]> bytes;
    size_t byteCapacity = 0;
  };

  bool reserveUnits(uint32_t count, uint16_t bands);
  // Keeps the unit's plane bytes in its own buffer, the records pointing there.
  bool keepBytes(Unit &unit, uint16_t bands);
  // What the unit takes on one core, in nanoseconds: its present planes over its whole subblock, and
  // the rectangle's samples that it writes (and transforms).
  uint64_t unitWork(const Unit &unit, uint16_t bands) const;

  const MG3ImageInfo *info_ = nullptr;
  uint8_t subband_ = 0;
  MG3Rect rect_;
  std::unique_ptr<int32_t *[]> out_;
  uint16_t outCapacity_ = 0;
  const MG3ColorTransform *transform_ = nullptr;
  SubblockScratch *scratch_ = nullptr;
  std::unique_ptr<Unit[]> units_;
  uint32_t unitCapacity_ = 0;
  uint16_t recordBands_ = 0;
  uint32_t unitCount_ = 0;
  uint64_t work_ = 0;
};

}  // namespace Quovane
