#include "MrSidRowIteratorUC.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "HostCallGuard.h"
#include "Light_MutexHolder.h"
#include "MrSidLevels.h"
#include "MrSidRgbExport.h"
#include "QVIRasterBuffer.h"
#include "velimcore/RowBuffer.h"

using namespace Quovane;
using PluginFrame::guardHostCall;

namespace {

constexpr uint64_t kLeastStripRows = 10;

int clampTo(int value, int last) { return std::max(0, std::min(value, last)); }

// Bytes of `columns` delivered pixels, or 0 when they do not fit the host's int.
int hostRowBytes(int columns, int bitsPerPixel) {
  const int64_t bytes = int64_t(columns) * bitsPerPixel / 8;
  return bytes > 0 && bytes <= INT_MAX ? int(bytes) : 0;
}

// The power of two nearest to `count`, the larger one when `count` lies halfway; 0 for 0.
uint64_t nearestPowerOfTwo(uint64_t count) {
  if (count == 0) return 0;
  uint64_t lower = 1;
  while (lower <= count / 2) lower *= 2;
  return count - lower < 2 * lower - count ? lower : 2 * lower;
}

}  // namespace

MrSidRowIteratorUC::MrSidRowIteratorUC(QVIImageStage *reader, int rows, int columns, int bitsPerPixel)
    : MrSidRowIteratorUC(reader, rows, columns, bitsPerPixel, kStripBudgetBytes) {}

MrSidRowIteratorUC::MrSidRowIteratorUC(QVIImageStage *reader, int rows, int columns, int bitsPerPixel,
                                       uint64_t stripBudgetBytes)
    : reader_(reader),
      rows_(rows),
      columns_(columns),
      bitsPerPixel_(bitsPerPixel),
      stripBudgetBytes_(stripBudgetBytes),
      endRow_(rows - 1),
      endColumn_(columns - 1) {}

MrSidRowIteratorUC::~MrSidRowIteratorUC() = default;

int MrSidRowIteratorUC::bytesPerRow() { return hostRowBytes(numColumns(), bitsPerPixel_); }

int MrSidRowIteratorUC::bytesPerSubSampledRow() { return hostRowBytes(deliveredColumns_, bitsPerPixel_); }

int MrSidRowIteratorUC::numRows() { return subSampling_ ? subSampledRows_ : regionRows(); }

int MrSidRowIteratorUC::numColumns() { return subSampling_ ? subSampledColumns_ : regionColumns(); }

void MrSidRowIteratorUC::setFullRegion() {
  startRow_ = startColumn_ = 0;
  endRow_ = rows_ - 1;
  endColumn_ = columns_ - 1;
}

void MrSidRowIteratorUC::setRegionStart(int row, int column) {
  startRow_ = clampTo(row, rows_ - 1);
  startColumn_ = clampTo(column, columns_ - 1);
}

void MrSidRowIteratorUC::getRegionStart(int &row, int &column) {
  row = startRow_;
  column = startColumn_;
}

void MrSidRowIteratorUC::setRegionEnd(int row, int column) {
  endRow_ = clampTo(row, rows_ - 1);
  endColumn_ = clampTo(column, columns_ - 1);
}

void MrSidRowIteratorUC::getRegionEnd(int &row, int &column) {
  row = endRow_;
  column = endColumn_;
}

void MrSidRowIteratorUC::setSubSampledSize(Velim::Size wanted) {
  subSampledColumns_ = wanted.columns;
  subSampledRows_ = wanted.rows;
  // A size of 0 or less would give rows of no bytes to divide the strip budget by.
  subSampling_ = wanted.columns > 0 && wanted.rows > 0 && wanted.columns < columns_ && wanted.rows < rows_;
}

void MrSidRowIteratorUC::clearSubSampling() { subSampling_ = false; }

int MrSidRowIteratorUC::chooseLevel() const {
  const int levels = mrSidLevelCount(*reader_);
  const double reduction = double(regionRows()) / double(subSampledRows_) + 0.5;
  const uint64_t power = nearestPowerOfTwo(reduction >= 1.0 ? uint64_t(reduction) : 0);
  for (int level = 0; level <= levels; ++level) {
    if ((uint64_t(1) << level) == power) return level;
  }
  return levels;
}

bool MrSidRowIteratorUC::allocateStrip() {
  const int rowBytes = hostRowBytes(deliveredColumns_, bitsPerPixel_);
  if (rowBytes == 0 || deliveredRows_ <= 0) return false;
  rowBytes_ = size_t(rowBytes);
  const uint64_t rows = std::min(std::max(stripBudgetBytes_ / rowBytes_, kLeastStripRows), uint64_t(deliveredRows_));
  uint64_t bytes = 0;
  if (__builtin_mul_overflow(uint64_t(rowBytes_), rows, &bytes) || bytes > SIZE_MAX) return false;
  strip_.reset(new (std::nothrow) uint8_t[size_t(bytes)]);
  if (!strip_) return false;
  std::memset(strip_.get(), 0xFF, size_t(bytes));
  stripRows_ = int(rows);
  rowInStrip_ = 0;
  stripUsedUp_ = true;
  return true;
}

bool MrSidRowIteratorUC::beginRows() {
  return guardHostCall(false, [&] {
    endRows();
    level_ = subSampling_ ? chooseLevel() : 0;
    const int scale = 1 << level_;
    currentRow_ = subSampling_ ? startRow_ / scale : startRow_;
    deliveredColumns_ = numColumns();
    deliveredRows_ = numRows();
    if (!allocateStrip()) return false;
    scene_ = std::make_unique<QVIBoundScene>(
        reader_, QVIScene(startColumn_ / scale, currentRow_, deliveredColumns_, stripRows_, 1.0 / scale));
    if (scene_->clipToImage()) return true;
    endRows();
    return false;
  });
}

void MrSidRowIteratorUC::endRows() {
  scene_.reset();
  strip_.reset();
}

void MrSidRowIteratorUC::decodeStrip() {
  const QVIScene &scene = scene_->getScene();
  const int32_t columns = scene.getNumCols(), rows = scene.getNumRows();
  const QVIPixel *pixel = reader_->getPixelProps();
  // A clipped scene is never larger than the strip; the check keeps the export inside it regardless.
  if (pixel && columns > 0 && rows > 0 && columns <= deliveredColumns_ && rows <= stripRows_) {
    QVIRasterBuffer buffer(*pixel, uint32_t(columns), uint32_t(rows), nullptr);
    {
      const Light_MutexHolder hold;
      reader_->readScene(scene, buffer);
    }
    // RGB bands go to bytes 0 to 2 of each 4-byte pixel and byte 3 keeps its 255. Every row starts at
    // its own place in the strip, also when the scene was clipped narrower than the delivered rows.
    const size_t pixelBytes = size_t(bitsPerPixel_ / 8);
    const size_t bandBytes = bitsPerPixel_ == 32 ? 1 : pixelBytes;
    if (bitsPerPixel_ == 32 && buffer.getSampleSize(0) == 2)
      exportRgbHighBytes(buffer, strip_.get(), rowBytes_);
    else
      buffer.exportWithStrides(strip_.get(), pixelBytes, rowBytes_, bandBytes);
  }
  scene_->moveBy(0, stripRows_, QVIBoundScene::MODE_CLIP);
}

bool MrSidRowIteratorUC::readRow(Velim::RowBuffer &row) {
  return guardHostCall(false, [&] {
    if (!strip_ || !scene_) return false;
    if (stripUsedUp_) {
      rowInStrip_ = 0;
      decodeStrip();
      stripUsedUp_ = false;
    }
    std::memcpy(row.data(), strip_.get() + size_t(rowInStrip_) * rowBytes_, rowBytes_);
    return true;
  });
}

bool MrSidRowIteratorUC::nextRow() {
  ++rowInStrip_;
  ++currentRow_;
  if (rowInStrip_ >= stripRows_) stripUsedUp_ = true;
  return true;
}
