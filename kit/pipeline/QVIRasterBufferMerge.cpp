// The raster buffer's merging: copies through run masks, the merge methods, and filling mask runs.
#include "QVIRasterBuffer.h"

#include "QVIMaskSource.h"
#include "QVIMergeMask.h"
#include "QVIMergeMethod.h"
#include "QVIRunMask.h"
#include "QVISampleFill.h"
#include "QVIScene.h"
#include "QVUtilException.h"

#include <cstring>

namespace Quovane {

namespace {

// Merges a source window into this one by turning the merge rule into a mask of column runs and
// then copying the samples under those runs. The two no-data methods share one mask across all
// bands, while the other methods get a fresh mask for each band. A validity mask from a mask
// source can narrow either kind. When a method needs a no-data pixel and none is given, the merge
// becomes a plain copy, still limited by the validity mask if there is one.
bool isPerBand(int32_t method) { return method != QVI_MERGE_NODATA_EXACT && method != QVI_MERGE_NODATA_TOLERANT; }
bool needsNoData(int32_t method) { return method != QVI_MERGE_BAND_MIN && method != QVI_MERGE_BAND_MAX; }

// The run clipped to [0, limit); false when nothing is left.
bool clipRun(const QVIRun &run, uint32_t limit, uint32_t &first, uint32_t &end) {
  // A run's end is inclusive and the returned end is exclusive, so 1 is added, in 64 bits so that
  // the sum cannot wrap. With limit 4, a run from -3 to 5 gives first 0 and end 4, and a run
  // starting at 4 or later is dropped.
  const int64_t from = run.start < 0 ? 0 : run.start;
  const int64_t to = int64_t(run.end) + 1 < int64_t(limit) ? int64_t(run.end) + 1 : int64_t(limit);
  if (from >= to) return false;
  first = uint32_t(from);
  end = uint32_t(to);
  return true;
}

}  // namespace

// Rows without runs, and rows past the mask or either window, keep their old samples. Success is
// the sole result, which lets the merge loops ignore it.
QVStatusCode QVIRasterBuffer::copyBandThroughMask(uint16_t band, const QVIRasterBuffer &source, uint16_t sourceBand,
                                                  const QVIRunMask &mask) {
  const uint32_t cols = windowCols_ < source.windowCols_ ? windowCols_ : source.windowCols_;
  uint32_t rows = windowRows_ < source.windowRows_ ? windowRows_ : source.windowRows_;
  if (rows > mask.getNumRows()) rows = mask.getNumRows();
  // This band's sample size measures offsets on both sides, so the source band must have samples
  // of the same size.
  const size_t size = sampleSizes_[band];
  for (uint32_t r = 0; r < rows; ++r) {
    const QVIRunRow *row = mask.getRow(r);
    if (!row) continue;
    uint8_t *dst = windowRow(band, r);
    const uint8_t *src = source.windowRow(sourceBand, r);
    for (const QVIRun *run = runRowBegin(row); run != runRowEnd(row); ++run) {
      uint32_t first, end;
      // memmove keeps the copy correct when both buffers view the same planes and the ranges
      // overlap. With 2-byte samples, first 3 and end 7 move 8 bytes starting at byte 6.
      if (clipRun(*run, cols, first, end)) memmove(dst + first * size, src + first * size, (end - first) * size);
    }
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIRasterBuffer::copyFromThroughMask(const QVIRasterBuffer &source, const QVIRunMask &mask) {
  QVStatusCode status = pixelProps_->checkCompatibility(*source.pixelProps_);
  if (status != QV_STATUS_SUCCESS) return status;
  for (uint16_t b = 0; b < numBands_; ++b) copyBandThroughMask(b, source, b, mask);
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIRasterBuffer::copyBandFromThroughMask(uint16_t band, const QVIRasterBuffer &source, uint16_t sourceBand,
                                                      const QVIRunMask &mask) {
  return copyBandThroughMask(band, source, sourceBand, mask);
}

QVStatusCode QVIRasterBuffer::merge(int32_t method, const QVIRasterBuffer &source, const QVIPixel *noData,
                                    double magnification) {
  QVStatusCode status = pixelProps_->checkCompatibility(*source.pixelProps_);
  if (status != QV_STATUS_SUCCESS) return status;
  // The band minimum and maximum methods compare samples without a no-data pixel, so they carry on
  // with a null one.
  if (!noData && needsNoData(method)) return copyFrom(source);
  QVIRunMask mask;
  if (!isPerBand(method)) {
    // Band -1 on both sides stands for the whole pixel. The mask is complete before any band is
    // written, so no band's copy can affect the choice for another.
    status = buildMergeMask(method, magnification, *this, -1, source, -1, noData, mask);
    return status != QV_STATUS_SUCCESS ? status : copyFromThroughMask(source, mask);
  }
  for (uint16_t b = 0; b < numBands_; ++b) {
    // Each mask is built just before its band is copied, so a failure at band 2 leaves bands 0 and
    // 1 already merged.
    status = buildMergeMask(method, magnification, *this, b, source, b, noData, mask);
    if (status != QV_STATUS_SUCCESS) return status;
    copyBandThroughMask(b, source, b, mask);
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIRasterBuffer::mergeWithMask(int32_t method, const QVIRasterBuffer &source, const QVIPixel *noData,
                                            QVIMaskSource *maskSource, const QVIScene &scene) {
  QVStatusCode status = pixelProps_->checkCompatibility(*source.pixelProps_);
  if (status != QV_STATUS_SUCCESS) return status;
  QVIRunMask valid;
  // Built once, before anything is written, so a failure here leaves the window as it was.
  // maskSource must not be null.
  if ((status = maskSource->buildMask(scene, valid)) != QV_STATUS_SUCCESS) return status;
  if (!noData && needsNoData(method)) return copyFromThroughMask(source, valid);
  QVIRunMask mask;
  const double magnification = scene.getMag();
  if (!isPerBand(method)) {
    if ((status = buildMergeMask(method, magnification, *this, -1, source, -1, noData, mask)) != QV_STATUS_SUCCESS ||
        (status = mask.intersect(mask, valid)) != QV_STATUS_SUCCESS)
      return status;
    return copyFromThroughMask(source, mask);
  }
  for (uint16_t b = 0; b < numBands_; ++b) {
    // The intersection is written to mask, so valid stays intact for the next band.
    if ((status = buildMergeMask(method, magnification, *this, b, source, b, noData, mask)) != QV_STATUS_SUCCESS ||
        (status = mask.intersect(mask, valid)) != QV_STATUS_SUCCESS)
      return status;
    copyBandThroughMask(b, source, b, mask);
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIRasterBuffer::mergeExact(const QVIRasterBuffer &source, const QVIPixel *noData) {
  return merge(QVI_MERGE_NODATA_EXACT, source, noData, 1.0);
}

QVStatusCode QVIRasterBuffer::fillRuns(const QVIRunMask &mask, const QVIPixel *pixel) {
  const uint32_t rows = windowRows_ < mask.getNumRows() ? windowRows_ : mask.getNumRows();
  // With no rows to fill, success is returned before the pixel is checked, so an incompatible
  // pixel goes unreported.
  if (rows == 0) return QV_STATUS_SUCCESS;
  try {
    // Declared outside the branch because pixel may point to it until the loops end.
    QVIPixel maximum(*pixelProps_);
    if (pixel) {
      QVStatusCode status = pixelProps_->checkCompatibility(*pixel);
      if (status != QV_STATUS_SUCCESS) return status;
    } else {
      maximum.setSampleValuesToMax();
      pixel = &maximum;
    }
    for (uint16_t b = 0; b < numBands_; ++b) {
      const uint32_t size = sampleSizes_[b];
      // Checked band by band, so earlier bands may already be filled when an unsupported size ends
      // the call.
      if (size != 1 && size != 2 && size != 4 && size != 8) return QV_STATUS_UNSUPPORTED_DATATYPE;
      for (uint32_t r = 0; r < rows; ++r) {
        const QVIRunRow *row = mask.getRow(r);
        if (!row) continue;
        for (const QVIRun *run = runRowBegin(row); run != runRowEnd(row); ++run) {
          uint32_t first, end;
          if (clipRun(*run, windowCols_, first, end))
            fillSamples(windowRow(b, r) + size_t(first) * size, end - first, pixel->getSampleValueAddr(b), size);
        }
      }
    }
    return QV_STATUS_SUCCESS;
  } catch (const QVUtilException &e) {
    return e.getStatus();
  }
}

}  // namespace Quovane
