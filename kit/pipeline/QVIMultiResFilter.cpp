/*
 * Turns each scene asked of the scaled stage into a scene of its source and picks one of four ways
 * to fill the caller's strips from it. An initialize call fixes scale, size and geo placement and
 * creates the resampler that decoding relies on. beginDecode stores the mode, the ratios qx_ and
 * qy_ and the first source row, and prepares the buffers; decodeNextStrip continues from that
 * state, and endDecode drops the buffers. The source row, the strip counters and the held strips
 * carry over between calls, so strips must be decoded in order from the top, one scene at a time.
 */
#include "QVIMultiResFilter.h"

#include "QVIBoundScene.h"
#include "QVIGeoCoord.h"
#include "QVIPixel.h"
#include "QVIResampler.h"
#include "QVISceneBuffer.h"
#include "QVIUtils.h"
#include "QVUtilException.h"

#include <cmath>
#include <new>

namespace Quovane {

QVIMultiResFilter *QVIMultiResFilter::create() { return new (std::nothrow) QVIMultiResFilter(); }

QVIMultiResFilter::~QVIMultiResFilter() {
  deleteBuffers();
  delete resampler_;
}

// The pointers are nulled because readSourceStrip takes a null target as the sign to allocate, and
// because beginDecode, endDecode and the destructor may each call this in turn.
void QVIMultiResFilter::deleteBuffers() {
  delete a_;
  delete b_;
  a_ = b_ = nullptr;
}

void QVIMultiResFilter::setScale(double xScale, double yScale) {
  xScale_ = xScale;
  yScale_ = yScale;
}

QVStatusCode QVIMultiResFilter::initialize(QVIImageStage *source, double scale, double minMagnification,
                                           double maxMagnification) {
  QVStatusCode status = QVIImageFilter::initialize(source);
  if (status != QV_STATUS_SUCCESS) return status;
  // One zero factor replaces both: after setScale(2, 0), an initialize with scale 0.5 uses 0.5 in
  // x and in y.
  if (xScale_ == 0.0 || yScale_ == 0.0) xScale_ = yScale_ = scale;
  // Scales come from file geometry; a zero, negative or non-finite one cannot place a pixel grid.
  const double width = std::ceil(source->getWidth() * xScale_);
  const double height = std::ceil(source->getHeight() * yScale_);
  // The comparisons are negated so that NaN, which fails every ordered comparison, is refused as
  // well. An infinite scale passes the first two tests and fails on the size. The conversions to
  // uint32_t below depend on this check, since converting an out-of-range double is undefined.
  if (!(xScale_ > 0.0) || !(yScale_ > 0.0) || !(width <= double(UINT32_MAX)) || !(height <= double(UINT32_MAX)))
    return QV_STATUS_FILTER_INIT_FAILED;
  setDimensions(uint32_t(width), uint32_t(height));

  if (const QVIGeoCoord *sourceGeo = source->getGeoCoord()) {
    try {
      QVIGeoCoord geo(*sourceGeo);
      // The same ground is spread over a different number of pixels, so the per-pixel terms are
      // divided by the scale while the origin stays: 10 units per pixel at scale 0.5 become 20.
      geo.setXRes(geo.getXRes() / xScale_);
      geo.setYRes(geo.getYRes() / yScale_);
      geo.setXRot(geo.getXRot() / xScale_);
      geo.setYRot(geo.getYRot() / yScale_);
      if ((status = setGeoCoord(geo)) != QV_STATUS_SUCCESS) return status;
    } catch (const QVUtilException &e) {
      return e.getStatus();
    }
  }
  const double t = std::sqrt(xScale_ * yScale_);
  setMagnificationRange(std::fmin(minMagnification, source->getMinMagnification() * t),
                        std::fmax(maxMagnification, source->getMaxMagnification() * t));
  delete resampler_;
  resampler_ = QVIResampler::create(source->getDataType(), 1);
  return resampler_ ? QV_STATUS_SUCCESS : QV_STATUS_FILTER_INIT_FAILED;
}

QVStatusCode QVIMultiResFilter::initialize(QVIImageStage *source) {
  const uint32_t smaller = source->getWidth() < source->getHeight() ? source->getWidth() : source->getHeight();
  if (smaller == 0) return QV_STATUS_FILTER_INIT_FAILED;
  // The minimum is the largest power of two at which the smaller side has no more than 32 pixels.
  // For 1000 pixels, log2(0.032) is about -4.97, floored to -5, which gives 1/32 and a side of
  // 31.25 pixels. A side of 0 would divide by zero, hence the test above.
  return initialize(source, 1.0, std::exp2(std::floor(std::log2(32.0 / smaller))), 512.0);
}

QVStatusCode QVIMultiResFilter::initialize(QVIImageStage *source, int32_t level) {
  const double s = QVIUtils::levelToMag(level);
  return initialize(source, s, source->getMinMagnification() * s, source->getMaxMagnification() * s);
}

QVStatusCode QVIMultiResFilter::getSizeAtMagnification(double magnification, int32_t &width, int32_t &height) {
  return QVIUtils::getDimsAtMag(getWidth(), getHeight(), magnification, width, height);
}

// Finds the source scene, the ratios and the mode for a scene without changing the stage, so cost
// estimates can call it during a read. qx and qy are source pixels per own pixel at the two
// magnifications. The source has one magnification for both axes, so the geometric mean of the
// scales selects it and the ratios absorb the rest: scales 4 and 1 at magnification 1 ask for 2,
// and if 2 is delivered, qx is 0.5 and qy is 2.
bool QVIMultiResFilter::mapScene(const QVIScene &scene, int32_t &mode, double &qx, double &qy, QVIScene &mapped) {
  QVIImageStage *source = getPreviousStage();
  const double m = scene.getMag();
  const double f = QVIUtils::snapMagToStage(m * std::sqrt(xScale_ * yScale_), *source);
  qx = f / (m * xScale_);
  qy = f / (m * yScale_);
  const QVIScene unclipped(scene.getCol() * qx, scene.getRow() * qy, scene.getWidth() * qx, scene.getHeight() * qy, f);
  QVIBoundScene bound(source, unclipped);
  const bool mappable = bound.clipToImage();
  mapped = bound.getScene();
  // With a single source magnification, a strong reduction would read many rows that are never
  // sampled. The limit is exclusive: ratios of 4 by 4 give 16 and still resample from strips,
  // while 8 by 8 gives 64 and reads row by row.
  if (source->getMinMagnification() == source->getMaxMagnification() && qx * qy > 16.0 && source->isSelective()) {
    mode = MODE_ROW_BY_ROW;
  } else {
    // Pass-through hands the caller's windows to the source's strips, so the whole pixels of the two
    // scenes (and with them the strip counts) must be the same, not only nearly so.
    const bool identity = mapped == unclipped && mapped.getUpperLeftColInt() == scene.getUpperLeftColInt() &&
                          mapped.getUpperLeftRowInt() == scene.getUpperLeftRowInt() &&
                          mapped.getNumCols() == scene.getNumCols() && mapped.getNumRows() == scene.getNumRows();
    mode = identity ? MODE_PASS_THROUGH : MODE_RESAMPLE;
  }
  return mappable;
}

int64_t QVIMultiResFilter::estimateSceneCost(const QVIScene &scene) {
  int32_t mode;
  double qx, qy;
  QVIScene mapped;
  return mapScene(scene, mode, qx, qy, mapped) ? getPreviousStage()->estimateSceneCost(mapped) : 0;
}

bool QVIMultiResFilter::mapSceneToReader(const QVIScene &scene, QVIScene &readerScene) {
  int32_t mode;
  double qx, qy;
  QVIScene mapped;
  return mapScene(scene, mode, qx, qy, mapped) && QVIImageFilter::mapSceneToReader(mapped, readerScene);
}

// Each call takes the strip after the previous one, and sourceStrips_ counts those taken. The
// strip's scene is kept beside its pixels because the decoders work out their offsets from it.
QVStatusCode QVIMultiResFilter::readSourceStrip(QVISceneBuffer *&target) {
  QVIImageStage *source = getPreviousStage();
  if (sourceStrips_ >= source->getNumStrips()) return QV_STATUS_SCENE_MAPPING_FAILED;
  const QVIScene strip = source->getStripScene(sourceStrips_++);
  const int32_t cols = strip.getNumCols(), rows = strip.getNumRows();
  if (cols <= 0 || rows <= 0) return QV_STATUS_BUFFER_WINDOW_FAILED;
  try {
    if (!target && !(target = new (std::nothrow) QVISceneBuffer(*getPixelProps(), uint32_t(cols), uint32_t(rows))))
      return QV_STATUS_OUT_OF_MEMORY;
    target->scene = strip;
    QVIRasterBuffer window(target->buffer, 0, 0, uint32_t(cols), uint32_t(rows));
    return source->readNextStrip(window, strip);
  } catch (const QVUtilException &e) {
    return e.getStatus();
  }
}

QVStatusCode QVIMultiResFilter::beginDecode(const QVIScene &scene) {
  if (!mapScene(scene, mode_, qx_, qy_, mapped_)) return QV_STATUS_SCENE_MAPPING_FAILED;
  // Kept as a fraction for the whole read; rounding it at each strip would make the sampled rows
  // drift.
  sourceRow_ = mapped_.getRow();
  deleteBuffers();
  sourceStrips_ = ownStrips_ = 0;
  QVIImageStage *source = getPreviousStage();
  switch (mode_) {
    case MODE_PASS_THROUGH:
      return source->beginRead(mapped_);
    case MODE_ROW_BY_ROW: {
      // This mode starts no read on the source, since every row is fetched later as a scene of its
      // own. Those scenes differ only in their row, so one buffer sized from the first serves them
      // all.
      const QVIScene row = resampler_->sourceSceneFor(
          *source, QVIScene(mapped_.getCol(), sourceRow_, mapped_.getWidth(), 1.0, mapped_.getMag()));
      const int32_t cols = row.getNumCols();
      const int32_t rows = resampler_->getRowsAfter() - resampler_->getRowsBefore() + 2;
      if (cols <= 0) return QV_STATUS_SCENE_MAPPING_FAILED;
      try {
        a_ = new (std::nothrow) QVISceneBuffer(*getPixelProps(), uint32_t(cols), uint32_t(rows));
      } catch (const QVUtilException &e) {
        return e.getStatus();
      }
      return a_ ? QV_STATUS_SUCCESS : QV_STATUS_OUT_OF_MEMORY;
    }
    default: {
      QVStatusCode status = source->beginRead(resampler_->sourceSceneFor(*source, mapped_));
      if (status != QV_STATUS_SUCCESS || (status = readSourceStrip(a_)) != QV_STATUS_SUCCESS) return status;
      // With a single source strip there is nothing to put in b_, which decodeResampled
      // dereferences, so the read switches to the mode that uses a_ alone.
      if (source->getNumStrips() == 1) {
        mode_ = MODE_ONE_STRIP;
        return QV_STATUS_SUCCESS;
      }
      return readSourceStrip(b_);
    }
  }
}

// Fetches for each output row only the source rows its kernel needs, then steps sourceRow_ by qy_;
// the source rows in between are not requested.
QVStatusCode QVIMultiResFilter::decodeRowByRow(QVIRasterBuffer &buffer, uint32_t cols, uint32_t rows) {
  QVIImageStage *source = getPreviousStage();
  for (uint32_t i = 0; i < rows; ++i) {
    a_->scene = resampler_->sourceSceneFor(
        *source, QVIScene(mapped_.getCol(), sourceRow_, mapped_.getWidth(), 1.0, mapped_.getMag()));
    QVStatusCode status = source->readScene(a_->scene, a_->buffer);
    if (status != QV_STATUS_SUCCESS) return status;
    const QVIIntRect from{0, 0, a_->scene.getNumCols() - 1, a_->scene.getNumRows() - 1};
    resampler_->resampleOneBuffer(buffer, QVIIntRect{0, int32_t(i), int32_t(cols) - 1, int32_t(i)}, a_->buffer, from,
                                  float(mapped_.getCol() - a_->scene.getUpperLeftColInt()),
                                  float(sourceRow_ - a_->scene.getUpperLeftRowInt()), float(qx_), float(qy_));
    sourceRow_ += qy_;
  }
  return QV_STATUS_SUCCESS;
}

// Slides a window of two consecutive source strips, a_ above b_, down the source, so that a kernel
// can reach across their seam. Each pass produces the rows the window can serve, moves the window
// on, or does both; a pass that can do neither ends in an error, so the loop cannot spin.
QVStatusCode QVIMultiResFilter::decodeResampled(QVIRasterBuffer &buffer, uint32_t cols, uint32_t rows) {
  QVIImageStage *source = getPreviousStage();
  const int32_t before = resampler_->getRowsBefore(), after = resampler_->getRowsAfter();
  const uint32_t sourceStripHeight = source->getStripHeight();
  uint32_t done = 0;
  while (done < rows) {
    const bool bIsLast = sourceStrips_ >= source->getNumStrips();
    const bool isLast = ownStrips_ >= getNumStrips();
    const int32_t aRows = a_->scene.getNumRows(), bRows = b_->scene.getNumRows();
    double usableBottom = double(b_->scene.getUpperLeftRowInt()) + bRows;
    // Rows near the bottom of b_ may need kernel rows from the strip below, so they wait until
    // that strip is held.
    if (uint32_t(bRows) == sourceStripHeight && !bIsLast) usableBottom -= after;
    // Index of the last output row whose source position lies above usableBottom. With done 0,
    // sourceRow_ 0, qy_ 2 and a bottom of 32, it is 15: row 15 samples source row 30, and row 16
    // would need row 32.
    int64_t last = int64_t(done) + int64_t(std::ceil((usableBottom - sourceRow_) / qy_)) - 1;
    if (last >= int64_t(rows) || (isLast && bIsLast)) last = int64_t(rows) - 1;
    if (last < int64_t(done)) {
      // No row can come from the strips held: move on to the next source strip, or, past the
      // source's last strip, produce the rest (the kernel repeats the last source row).
      if (bIsLast) last = int64_t(rows) - 1;
    }
    const bool produces = last >= int64_t(done);
    if (produces) {
      const QVIIntRect to{0, int32_t(done), int32_t(cols) - 1, int32_t(last)};
      // The two strips are addressed as one stack, with b_ following a_: two strips of 16 rows
      // give a last row of 31.
      const QVIIntRect from{0, 0, a_->scene.getNumCols() - 1, aRows - 1 + bRows};
      resampler_->resampleTwoBuffers(buffer, to, a_->buffer, b_->buffer, from,
                                     float(mapped_.getCol() - a_->scene.getUpperLeftColInt()),
                                     float(sourceRow_ - a_->scene.getUpperLeftRowInt()), float(qx_), float(qy_));
      sourceRow_ += double(last - int64_t(done) + 1) * qy_;
      done = uint32_t(last + 1);
    }
    // Swapping keeps the order of the strips and reuses the buffer of a_ for the next one. This
    // can also happen after the last row of a call, leaving the window ready for the next call.
    if (sourceRow_ > double(b_->scene.getUpperLeftRowInt()) + before && !bIsLast) {
      QVISceneBuffer *swap = a_;
      a_ = b_;
      b_ = swap;
      QVStatusCode status = readSourceStrip(b_);
      if (status != QV_STATUS_SUCCESS) return status;
    } else if (!produces) {
      // Neither a row nor a new strip: the strips cannot serve this scene.
      return QV_STATUS_SCENE_MAPPING_FAILED;
    }
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMultiResFilter::decodeNextStrip(QVIRasterBuffer &buffer, const QVIScene &stripScene) {
  // Counted before decoding, so during the final strip ownStrips_ equals getNumStrips(), which
  // decodeResampled tests for.
  ++ownStrips_;
  QVIImageStage *source = getPreviousStage();
  const uint32_t cols =
      uint32_t(stripScene.getNumCols()) < buffer.getNumCols() ? uint32_t(stripScene.getNumCols()) : buffer.getNumCols();
  const uint32_t rows =
      uint32_t(stripScene.getNumRows()) < buffer.getNumRows() ? uint32_t(stripScene.getNumRows()) : buffer.getNumRows();
  switch (mode_) {
    case MODE_PASS_THROUGH: {
      if (sourceStrips_ >= source->getNumStrips()) return QV_STATUS_SCENE_MAPPING_FAILED;
      return source->readNextStrip(buffer, source->getStripScene(sourceStrips_++));
    }
    // beginDecode has already read the whole source scene into a_, so successive strips only move
    // sourceRow_ down within it.
    case MODE_ONE_STRIP: {
      const QVIIntRect from{0, 0, a_->scene.getNumCols() - 1, a_->scene.getNumRows() - 1};
      resampler_->resampleOneBuffer(buffer, QVIIntRect{0, 0, int32_t(cols) - 1, int32_t(rows) - 1}, a_->buffer, from,
                                    float(mapped_.getCol() - a_->scene.getUpperLeftColInt()),
                                    float(sourceRow_ - a_->scene.getUpperLeftRowInt()), float(qx_), float(qy_));
      sourceRow_ += rows * qy_;
      return QV_STATUS_SUCCESS;
    }
    case MODE_ROW_BY_ROW:
      return decodeRowByRow(buffer, cols, rows);
    default:
      return decodeResampled(buffer, cols, rows);
  }
}

QVStatusCode QVIMultiResFilter::endDecode() {
  deleteBuffers();
  // Reading row by row never called beginRead on the source, so there is no read to end; the other
  // modes did.
  return mode_ == MODE_ROW_BY_ROW ? QV_STATUS_SUCCESS : getPreviousStage()->endRead();
}

}  // namespace Quovane
