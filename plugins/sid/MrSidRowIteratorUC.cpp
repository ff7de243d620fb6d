#include "MrSidRowIteratorUC.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "Light_MutexHolder.h"
#include "MrSIDLastError.h"
#include "MrSidHostCall.h"
#include "MrSidLevels.h"
#include "MrSidRgbExport.h"
#include "QVIRasterBuffer.h"
#include "velimcore/RowBuffer.h"

using namespace Quovane;

namespace {

constexpr uint64_t kLeastStripRows = 10;

int clampTo(int value, int last) { return std::max(0, std::min(value, last)); }

// Bytes of `columns` delivered pixels, or 0 when they do not fit the host's int.
int hostRowBytes(int columns, int bitsPerPixel) {
  const int64_t bytes = int64_t(columns) * bitsPerPixel / 8;
  return bytes > 0 && bytes <= INT_MAX ? int(bytes) : 0;
}

// The power of two nearest to `count` (1 or more), the larger one when `count` lies halfway.
uint64_t nearestPowerOfTwo(uint64_t count) {
  uint64_t lower = 1;
  while (lower <= count / 2) lower *= 2;
  return count - lower < 2 * lower - count ? lower : 2 * lower;
}

}  // namespace

MrSidRowIteratorUC::MrSidRowIteratorUC(QVIImageStage *reader, int rows, int columns, int bitsPerPixel)
    : MrSidRowIteratorUC(reader, rows, columns, bitsPerPixel, kStripBudgetBytes) {}

MrSidRowIteratorUC::MrSidRowIteratorUC(QVIImageStage *reader, int rows, int columns, int bitsPerPixel,
                                       uint64_t stripBudgetBytes, uint64_t decodeBoundBytes)
    : reader_(reader),
      rows_(rows),
      columns_(columns),
      bitsPerPixel_(bitsPerPixel),
      stripBudgetBytes_(stripBudgetBytes),
      decodeBoundBytes_(decodeBoundBytes),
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
  // The size of one level alone is that level's, whatever its rows alone would choose.
  const int named = mrSidLevelOfSize(Velim::Size{regionColumns(), regionRows()},
                                     Velim::Size{subSampledColumns_, subSampledRows_}, levels);
  if (named >= 0) return named;
  const double reduction = double(regionRows()) / double(subSampledRows_) + 0.5;
  // More than twice the region's rows is nearer full size than any reduction: read there and pad,
  // never from the coarsest level.
  if (reduction < 1.0) return 0;
  const uint64_t power = nearestPowerOfTwo(uint64_t(reduction));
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
  // A strip that cannot be had throws, so that the guard tells the host memory ran out.
  strip_.reset(new uint8_t[size_t(bytes)]);
  stripBytes_ = size_t(bytes);
  std::memset(strip_.get(), 0xFF, stripBytes_);
  stripRows_ = int(rows);
  rowInStrip_ = 0;
  rowsPassed_ = 0;
  stripUsedUp_ = true;
  return true;
}

bool MrSidRowIteratorUC::beginRows() {
  return guardSidCall(false, [&] {
    endRows();
    level_ = subSampling_ ? chooseLevel() : 0;
    const int scale = 1 << level_;
    currentRow_ = subSampling_ ? startRow_ / scale : startRow_;
    deliveredColumns_ = numColumns();
    deliveredRows_ = numRows();
    if (!allocateStrip()) return false;
    scene_ = std::make_unique<QVIBoundScene>(
        reader_, QVIScene(startColumn_ / scale, currentRow_, deliveredColumns_, stripRows_, 1.0 / scale));
    sceneInImage_ = scene_->clipToImage();
    if (sceneInImage_) return true;
    endRows();
    return false;
  });
}

void MrSidRowIteratorUC::endRows() {
  scene_.reset();
  strip_.reset();
}

int64_t MrSidRowIteratorUC::decoderCost(const QVIScene &scene) const {
  const QVIPixel *pixel = reader_->getPixelProps();
  const int64_t pixels = pixel ? int64_t(scene.getNumCols()) * scene.getNumRows() * pixel->getNumBytes() / 1024 : 0;
  return reader_->estimateSceneCost(scene) - pixels;
}

int32_t MrSidRowIteratorUC::windowColumns(const QVIScene &scene) const {
  const int32_t columns = scene.getNumCols();
  const int64_t bound = int64_t(std::max<uint64_t>(decodeBoundBytes_ / 1024, 1));
  const int64_t cost = decoderCost(scene);
  if (cost <= bound) return columns;
  const auto windowCost = [&](int32_t width) {
    return decoderCost(QVIScene(scene.getCol(), scene.getRow(), width, scene.getHeight(), scene.getMag()));
  };
  // What a window of one column costs, no narrower window saves (a subblock is decoded whole, however
  // few of its columns are asked for): only the part that grows with the columns is held to the bound,
  // or a large fixed part would cut the strip into windows of one column, each decoding its subblocks
  // again.
  const int64_t fixed = std::max<int64_t>(windowCost(1), 0);
  const int64_t limit = bound + fixed;
  if (cost <= limit) return columns;
  const int64_t windows = (cost - fixed + bound - 1) / bound;
  int32_t step = int32_t((columns + windows - 1) / windows);
  // The estimate need not fall in proportion to the columns: narrower windows until one fits.
  while (step > 1 && windowCost(step) > limit) step = (step + 1) / 2;
  return step;
}

bool MrSidRowIteratorUC::decodeStrip() {
  const QVIScene &scene = scene_->getScene();
  const int32_t columns = scene.getNumCols(), rows = scene.getNumRows();
  // Rows and columns that the image at the chosen level does not have keep the fill, never the bytes
  // of an earlier strip: a strip wholly beyond the image has nothing to decode.
  const bool beyondImage = !sceneInImage_ || columns <= 0 || rows <= 0;
  if (beyondImage || columns < deliveredColumns_ || rows < stripRows_) std::memset(strip_.get(), 0xFF, stripBytes_);
  if (beyondImage) return true;
  const QVIPixel *pixel = reader_->getPixelProps();
  // A clipped scene is never larger than the strip; the check keeps the export inside it regardless.
  if (!pixel || columns > deliveredColumns_ || rows > stripRows_) return false;
  const size_t pixelBytes = size_t(bitsPerPixel_ / 8);
  const int32_t step = windowColumns(scene);
  for (int32_t first = 0; first < columns; first += step) {
    // Whole windows, then what is left of the scene, so that together they cover its pixels exactly.
    const double width = columns - first > step ? double(step) : scene.getWidth() - first;
    const QVIScene window(scene.getCol() + first, scene.getRow(), width, scene.getHeight(), scene.getMag());
    // A buffer or strip window that cannot be allocated throws the kit's exception for the host-call
    // guard; a status that says memory ran out is told to the host as the reader's own are.
    QVIRasterBuffer buffer(*pixel, uint32_t(window.getNumCols()), uint32_t(rows), nullptr);
    QVStatusCode status;
    {
      const Light_MutexHolder hold;
      status = reader_->readScene(window, buffer);
    }
    if (MrSIDLastError::told(status) != QV_STATUS_SUCCESS) return false;
    // RGB bands go to bytes 0 to 2 of each 4-byte pixel and byte 3 keeps its 255. Every row starts at
    // its own place in the strip, also when the scene was clipped narrower than the delivered rows.
    const size_t bandBytes = bitsPerPixel_ == 32 ? 1 : pixelBytes;
    uint8_t *at = strip_.get() + size_t(first) * pixelBytes;
    if (bitsPerPixel_ == 32 && buffer.getSampleSize(0) == 2)
      exportRgbHighBytes(buffer, at, rowBytes_);
    else if (MrSIDLastError::told(buffer.exportWithStrides(at, pixelBytes, rowBytes_, bandBytes)) != QV_STATUS_SUCCESS)
      return false;
  }
  return true;
}

bool MrSidRowIteratorUC::readRow(Velim::RowBuffer &row) {
  return guardSidCall(false, [&] {
    if (!strip_ || !scene_ || rowsPassed_ >= deliveredRows_) return false;
    if (stripUsedUp_) {
      if (!decodeStrip()) return false;
      stripUsedUp_ = false;
    }
    std::memcpy(row.data(), strip_.get() + size_t(rowInStrip_) * rowBytes_, rowBytes_);
    return true;
  });
}

bool MrSidRowIteratorUC::nextRow() {
  ++rowInStrip_;
  ++currentRow_;
  ++rowsPassed_;
  if (rowInStrip_ >= stripRows_ && scene_) {
    // The next strip's window, clipped to the image. The bound scene moves with the rows, not with the
    // decodes, so a strip that failed keeps its place until its rows are passed.
    rowInStrip_ = 0;
    sceneInImage_ = scene_->moveBy(0, stripRows_, QVIBoundScene::MODE_CLIP) == QV_STATUS_SUCCESS;
    stripUsedUp_ = true;
  }
  return true;
}
