/*
 * Decodes the part of a subband under a rectangle in three phases that must keep their order:
 * prepare fills the units, planes and bytes on one thread, runUnit decodes a unit on a worker, and
 * collect reads the outcomes. A plane refers to its bytes by offset, because the byte buffer can
 * move while prepare is still appending. During the run a unit writes its own entry, its worker's
 * scratch and its own part of the output, and only reads the shared planes and bytes. The image
 * info, transform, scratch array and output buffers are borrowed and must outlive the run.
 */
#include "mg3/decode/SubblockJob.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "mg3/container/MG3RectOps.h"

namespace Quovane {

namespace {

// Thousandths of a nanosecond a subblock takes for each sample of each present plane it decodes (its
// coded bytes follow the planes), and for each sample of the rectangle it writes, without and with the
// colour transform, measured over whole reads of the wide benchmark images.
constexpr uint64_t kWorkPerPlaneSampleThousandths = 10000;
constexpr uint64_t kWorkPerWrittenSampleThousandths = 200;
constexpr uint64_t kWorkPerTransformedSampleThousandths = 1600;

}  // namespace

// Growing drops the old units instead of copying them, so room for the whole rectangle has to be
// asked for before the first unit is filled. A failed allocation sets the capacity to 0, so that a
// later call tries again.
bool SubblockJob::reserveUnits(uint32_t count) {
  if (count > unitCapacity_) {
    units_.reset(new (std::nothrow) Unit[count]);
    unitCapacity_ = units_ ? count : 0;
  }
  return units_ != nullptr;
}

bool SubblockJob::reservePlanes(size_t planes, size_t bytes) {
  if (planeCount_ + planes > planeCapacity_) {
    // Doubling keeps the number of copies low while planes arrive unit by unit: with room for 100,
    // 90 kept and 20 more to come, the new capacity is max(110, 200) = 200.
    const size_t capacity = std::max(planeCount_ + planes, 2 * planeCapacity_);
    std::unique_ptr<Plane[]> grown(new (std::nothrow) Plane[capacity]);
    if (!grown) return false;
    std::copy(planes_.get(), planes_.get() + planeCount_, grown.get());
    planes_ = std::move(grown);
    planeCapacity_ = capacity;
  }
  // Never without a buffer, so that the planes of no bytes point somewhere too.
  if (!bytes_ || byteCount_ + bytes > byteCapacity_) {
    const size_t capacity = std::max({byteCount_ + bytes, 2 * byteCapacity_, size_t(1)});
    std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[capacity]);
    if (!grown) return false;
    // On the first growth there is no old buffer to copy from, and byteCount_ is 0.
    if (byteCount_) std::memcpy(grown.get(), bytes_.get(), byteCount_);
    bytes_ = std::move(grown);
    byteCapacity_ = capacity;
  }
  return true;
}

// Goes over the records twice: the first pass adds up what is present, so that one reservation
// covers the unit before anything is appended. If it fails, the counts and the unit are unchanged
// and the planes of earlier units stay valid.
bool SubblockJob::keepPlanes(Unit &unit, const MG3PlaneDesc *records, uint16_t bands) {
  const uint32_t count = uint32_t(bands) * MG3ImageInfo::kPlanesPerBand;
  uint32_t planes = 0;
  size_t bytes = 0;
  for (uint32_t i = 0; i < count; ++i)
    if (records[i].isPresent()) {
      ++planes;
      bytes += records[i].length;
    }
  if (!reservePlanes(planes, bytes)) return false;
  unit.firstPlane = planeCount_;
  unit.planeCount = planes;
  for (uint32_t i = 0; i < count; ++i) {
    const MG3PlaneDesc &record = records[i];
    if (!record.isPresent()) continue;
    // The store's bytes are borrowed and last until its next read: they are copied.
    if (record.length) std::memcpy(bytes_.get() + byteCount_, record.data, record.length);
    // The plane remembers its index among the records of all bands, so that runUnit can put it
    // back in the same slot.
    planes_[planeCount_++] = Plane{i, record.length, byteCount_, record.value, record.flags};
    byteCount_ += record.length;
  }
  return true;
}

QVStatusCode SubblockJob::prepare(const MG3ImageInfo &info, MG3PlaneStoreClient &client, uint8_t subband,
                                  const MG3Rect &rect, MG3PlaneDesc *records, int32_t *const *out,
                                  const MG3ColorTransform *transform, SubblockScratch *scratch, uint32_t &units) {
  // Only the counts restart; the buffers stay for reuse. A return for lack of memory therefore
  // leaves a job of no units.
  units = 0;
  unitCount_ = 0;
  planeCount_ = 0;
  byteCount_ = 0;
  work_ = 0;
  const uint16_t bands = info.getBands();
  const int32_t s = info.getSubblockSize();
  const MG3LevelEntry &e = info.entry(subband);
  // Both ends of the rectangle are inclusive. With s = 64, rows 100 to 300 touch subblock rows 1
  // to 4, so 300 / 64 - 100 / 64 + 1 = 4.
  const uint32_t rows = uint32_t(rect.y1 / s - rect.y0 / s) + 1, columns = uint32_t(rect.x1 / s - rect.x0 / s) + 1;
  if (bands > outCapacity_) {
    out_.reset(new (std::nothrow) int32_t *[bands]);
    outCapacity_ = out_ ? bands : 0;
  }
  if (!out_ || !reserveUnits(rows * columns)) return QV_STATUS_MG3_OUT_OF_MEMORY;
  info_ = &info;
  subband_ = subband;
  rect_ = rect;
  std::copy(out, out + bands, out_.get());
  // An inactive transform is stored as null, so the work estimate and runUnit need to test just
  // the pointer.
  transform_ = transform && transform->isActive() ? transform : nullptr;
  scratch_ = scratch;
  for (int32_t row = rect.y0 / s; row <= rect.y1 / s; ++row) {
    for (int32_t column = rect.x0 / s; column <= rect.x1 / s; ++column) {
      Unit &unit = units_[unitCount_++];
      // Subblocks are numbered row by row over the whole subband, not over the rectangle: with 10
      // columns, row 3 and column 2 give index 32.
      unit = Unit{uint32_t(row) * e.columns + uint32_t(column), QV_STATUS_SUCCESS, false, planeCount_, 0};
      unit.status = client.readSubblockPlanes(subband, unit.index, records);
      if (unit.status == QV_STATUS_SUCCESS && !keepPlanes(unit, records, bands))
        unit.status = QV_STATUS_MG3_OUT_OF_MEMORY;
      if (unit.status == QV_STATUS_SUCCESS) work_ += unitWork(unit, bands);
      if (unit.status != QV_STATUS_SUCCESS) {
        // The failed unit is counted too, so that collect reaches its status after the units
        // before it. That is why prepare itself reports success here.
        units = unitCount_;
        return QV_STATUS_SUCCESS;
      }
    }
  }
  units = unitCount_;
  return QV_STATUS_SUCCESS;
}

uint64_t SubblockJob::unitWork(const Unit &unit, uint16_t bands) const {
  MG3Rect block;
  info_->subblockRect(subband_, unit.index, block);
  const MG3Rect written = MG3RectOps::intersection(block, rect_);
  const uint64_t writtenSamples = MG3RectOps::isEmpty(written) ? 0 : uint64_t(written.width() * written.height());
  const uint64_t perWritten = transform_ ? kWorkPerTransformedSampleThousandths : kWorkPerWrittenSampleThousandths;
  // Planes are charged over the whole subblock because it is decoded whole even when only a corner
  // is written. A 64 x 64 subblock of one band with 5 planes, all of it written without a
  // transform, gives (5 * 4096 * 10000 + 4096 * 200) / 1000 = 205619 ns.
  return (uint64_t(unit.planeCount) * uint64_t(block.width() * block.height()) * kWorkPerPlaneSampleThousandths +
          writtenSamples * bands * perWritten) /
         1000;
}

void SubblockJob::runUnit(uint32_t index, uint32_t worker) noexcept {
  Unit &unit = units_[index];
  if (unit.status != QV_STATUS_SUCCESS) return;
  const MG3ImageInfo &info = *info_;
  SubblockScratch &scratch = scratch_[worker];
  MG3PlaneDesc *records = scratch.records(info.getBands());
  if (!records) {
    unit.status = QV_STATUS_MG3_OUT_OF_MEMORY;
    return;
  }
  const Plane *planes = planes_.get() + unit.firstPlane;
  for (uint32_t i = 0; i < unit.planeCount; ++i) {
    MG3PlaneDesc &record = records[planes[i].record];
    // Offsets become pointers only now, when prepare no longer moves the byte buffer.
    record.set(bytes_.get() + planes[i].offset, planes[i].length, false, planes[i].flags & MG3PlaneDesc::kRaw);
    if (planes[i].flags & MG3PlaneDesc::kValueRead) record.setValue(planes[i].value);
  }
  unit.status = scratch.decode(info, subband_, unit.index, rect_, records, out_.get(), unit.decoded);
  // The worker's records are left empty for its next unit.
  for (uint32_t i = 0; i < unit.planeCount; ++i) records[planes[i].record].clear();
  // The records are cleared before this test, so a failed decode leaves them empty as well.
  if (unit.status != QV_STATUS_SUCCESS || !transform_) return;
  // The colour transform works coefficient by coefficient, so each unit transforms the part it wrote.
  MG3Rect block;
  info.subblockRect(subband_, unit.index, block);
  const MG3Rect part = MG3RectOps::intersection(block, rect_);
  const size_t stride = size_t(rect_.width());
  // An active transform takes out_[0] to out_[2], so it needs an image of at least three bands.
  int32_t *rows[3];
  for (int32_t y = part.y0; y <= part.y1; ++y) {
    // For a rectangle 200 wide from (100, 50), a part starting at x = 128 has its row y = 64 at 14
    // * 200 + 28 = 2828.
    for (int b = 0; b < 3; ++b) rows[b] = out_[b] + size_t(y - rect_.y0) * stride + size_t(part.x0 - rect_.x0);
    transform_->apply(rows, 1, size_t(part.width()));
  }
}

QVStatusCode SubblockJob::collect(QVIInterruptDelegate *interrupt, uint64_t &decoded) const {
  for (uint32_t i = 0; i < unitCount_; ++i) {
    const Unit &unit = units_[i];
    // Counted before the status is tested, so a unit whose decoder ran and failed is included.
    if (unit.decoded) ++decoded;
    if (unit.status != QV_STATUS_SUCCESS) return unit.status;
    if (interrupt) {
      const QVStatusCode status = interrupt->getInterrupt();
      if (status != QV_STATUS_SUCCESS) return status;
    }
  }
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
