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

bool SubblockJob::reserveUnits(uint32_t count, uint16_t bands) {
  if (bands != recordBands_) {
    // Records are sized by the band count; units made for another count start over.
    units_.reset();
    unitCapacity_ = 0;
    recordBands_ = bands;
  }
  if (count > unitCapacity_) {
    std::unique_ptr<Unit[]> grown(new (std::nothrow) Unit[count]);
    if (!grown) return false;
    for (uint32_t i = 0; i < unitCapacity_; ++i) {
      grown[i].records = std::move(units_[i].records);
      grown[i].bytes = std::move(units_[i].bytes);
      grown[i].byteCapacity = units_[i].byteCapacity;
    }
    units_ = std::move(grown);
    unitCapacity_ = count;
  }
  const size_t records = size_t(bands) * MG3ImageInfo::kPlanesPerBand;
  for (uint32_t i = 0; i < count; ++i) {
    if (units_[i].records) continue;
    units_[i].records.reset(new (std::nothrow) MG3PlaneDesc[records]);
    if (!units_[i].records) return false;
  }
  return true;
}

bool SubblockJob::keepBytes(Unit &unit, uint16_t bands) {
  const size_t count = size_t(bands) * MG3ImageInfo::kPlanesPerBand;
  size_t total = 0;
  for (size_t i = 0; i < count; ++i)
    if (unit.records[i].isPresent()) total += unit.records[i].length;
  if (total > unit.byteCapacity) {
    unit.bytes.reset(new (std::nothrow) uint8_t[total]);
    unit.byteCapacity = unit.bytes ? total : 0;
    if (!unit.bytes) return false;
  }
  size_t at = 0;
  for (size_t i = 0; i < count; ++i) {
    MG3PlaneDesc &record = unit.records[i];
    if (!record.isPresent() || record.length == 0) continue;
    std::memcpy(unit.bytes.get() + at, record.data, record.length);
    // The store's bytes are borrowed, never owned, so the pointer alone moves.
    record.data = unit.bytes.get() + at;
    at += record.length;
  }
  return true;
}

QVStatusCode SubblockJob::prepare(const MG3ImageInfo &info, MG3PlaneStoreClient &client, uint8_t subband,
                                  const MG3Rect &rect, int32_t *const *out, const MG3ColorTransform *transform,
                                  SubblockScratch *scratch, uint32_t &units) {
  units = 0;
  unitCount_ = 0;
  work_ = 0;
  const uint16_t bands = info.getBands();
  const int32_t s = info.getSubblockSize();
  const MG3LevelEntry &e = info.entry(subband);
  const uint32_t rows = uint32_t(rect.y1 / s - rect.y0 / s) + 1, columns = uint32_t(rect.x1 / s - rect.x0 / s) + 1;
  if (bands > outCapacity_) {
    out_.reset(new (std::nothrow) int32_t *[bands]);
    outCapacity_ = out_ ? bands : 0;
  }
  if (!out_ || !reserveUnits(rows * columns, bands)) return QV_STATUS_MG3_OUT_OF_MEMORY;
  info_ = &info;
  subband_ = subband;
  rect_ = rect;
  std::copy(out, out + bands, out_.get());
  transform_ = transform && transform->isActive() ? transform : nullptr;
  scratch_ = scratch;
  for (int32_t row = rect.y0 / s; row <= rect.y1 / s; ++row) {
    for (int32_t column = rect.x0 / s; column <= rect.x1 / s; ++column) {
      Unit &unit = units_[unitCount_++];
      unit.index = uint32_t(row) * e.columns + uint32_t(column);
      unit.decoded = false;
      unit.status = client.readSubblockPlanes(subband, unit.index, unit.records.get());
      if (unit.status == QV_STATUS_SUCCESS && !keepBytes(unit, bands)) unit.status = QV_STATUS_MG3_OUT_OF_MEMORY;
      if (unit.status == QV_STATUS_SUCCESS) work_ += unitWork(unit, bands);
      if (unit.status != QV_STATUS_SUCCESS) {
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
  return (SubblockDecode::presentPlanes(unit.records.get(), bands) * uint64_t(block.width() * block.height()) *
              kWorkPerPlaneSampleThousandths +
          writtenSamples * bands * perWritten) /
         1000;
}

void SubblockJob::runUnit(uint32_t index, uint32_t worker) noexcept {
  Unit &unit = units_[index];
  if (unit.status != QV_STATUS_SUCCESS) return;
  const MG3ImageInfo &info = *info_;
  unit.status =
      scratch_[worker].decode(info, subband_, unit.index, rect_, unit.records.get(), out_.get(), unit.decoded);
  if (unit.status != QV_STATUS_SUCCESS || !transform_) return;
  // The colour transform works coefficient by coefficient, so each unit transforms the part it wrote.
  MG3Rect block;
  info.subblockRect(subband_, unit.index, block);
  const MG3Rect part = MG3RectOps::intersection(block, rect_);
  const size_t stride = size_t(rect_.width());
  int32_t *rows[3];
  for (int32_t y = part.y0; y <= part.y1; ++y) {
    for (int b = 0; b < 3; ++b) rows[b] = out_[b] + size_t(y - rect_.y0) * stride + size_t(part.x0 - rect_.x0);
    transform_->apply(rows, 1, size_t(part.width()));
  }
}

QVStatusCode SubblockJob::collect(QVIInterruptDelegate *interrupt, uint64_t &decoded) const {
  for (uint32_t i = 0; i < unitCount_; ++i) {
    const Unit &unit = units_[i];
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
