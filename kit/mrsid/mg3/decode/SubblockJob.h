// The subblocks of one rectangle of a subband as units for the worker pool. Preparing the job reads each
// subblock's plane records on the calling thread and keeps its present planes, their bytes copied, so that
// no unit touches the plane store and the job holds what the file stores rather than every record of
// every band; a unit then lays its planes out in the records of the worker that runs it, decodes its
// subblock into the rectangle's buffers with that worker's buffers and runs the image's colour transform
// on what it wrote. Collecting answers as decoding the subblocks one after another would: the first
// failing unit's status, or the interrupt delegate's answer after a unit.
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
  // right, through records (bands x 32, the caller's) into units that decode into out[band] (the
  // rectangle's buffers, rows as wide as it) with scratch[worker], then transform (null: none) on their
  // part. A failed read becomes the status of its unit, and no later subblock is read. The units to submit
  // come back in units. QV_STATUS_MG3_OUT_OF_MEMORY when the units cannot be held.
  QVStatusCode prepare(const MG3ImageInfo &info, MG3PlaneStoreClient &client, uint8_t subband, const MG3Rect &rect,
                       MG3PlaneDesc *records, int32_t *const *out, const MG3ColorTransform *transform,
                       SubblockScratch *scratch, uint32_t &units);
  // What the units prepared take on one core, in nanoseconds.
  uint64_t getWork() const { return work_; }
  // After the job has run: the first unit's failure in order, with the delegate (may be null) asked after
  // every unit that succeeded, as a serial decode asks it. decoded grows by the units that ran the
  // bit-plane decoder, up to the one that answers.
  QVStatusCode collect(QVIInterruptDelegate *interrupt, uint64_t &decoded) const;

 protected:
  void runUnit(uint32_t unit, uint32_t worker) noexcept override;

 private:
  // A present plane of a unit: its record, and where its bytes lie among the job's.
  struct Plane {
    uint32_t record;
    uint32_t length;
    size_t offset;
    uint16_t value;
    uint8_t flags;
  };
  struct Unit {
    uint32_t index;
    QVStatusCode status;
    bool decoded;
    // The unit's planes are planes_[firstPlane, firstPlane + planeCount).
    size_t firstPlane;
    uint32_t planeCount;
  };

  // Room for count units; room for `planes` more planes and `bytes` more bytes after those kept, which
  // stay.
  bool reserveUnits(uint32_t count);
  bool reservePlanes(size_t planes, size_t bytes);
  // Keeps the present planes of the records just read for the unit, with a copy of their bytes.
  bool keepPlanes(Unit &unit, const MG3PlaneDesc *records, uint16_t bands);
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
  uint32_t unitCount_ = 0;
  std::unique_ptr<Plane[]> planes_;
  size_t planeCapacity_ = 0;
  size_t planeCount_ = 0;
  std::unique_ptr<uint8_t[]> bytes_;
  size_t byteCapacity_ = 0;
  size_t byteCount_ = 0;
  uint64_t work_ = 0;
};

}  // namespace Quovane
