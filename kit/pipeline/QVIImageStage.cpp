/*
 * Drives a read in strips: beginRead() checks the scene and fixes the strip layout,
 * readNextStrip() decodes one strip, and endRead() closes the decoder. readScene() runs the whole
 * sequence, giving each strip a window onto the caller's buffer. The layout stays in this object
 * between the calls, so a stage handles one read at a time. Progress is reported after each step,
 * and an interrupt or a failing delegate stops the read through the returned status.
 */
#include "QVIImageStage.h"

#include "QVIBoundScene.h"
#include "QVIInterruptDelegate.h"
#include "QVIPixel.h"
#include "QVIProgressDelegate.h"
#include "QVIRasterBuffer.h"

#include <cmath>

namespace Quovane {

QVStatusCode QVIImageStage::reportProgress(float fraction) {
  // The interrupt is asked first, so a cancelled read sends no further progress.
  if (QVIInterruptDelegate *interrupt = getInterruptDelegate()) {
    QVStatusCode status = interrupt->getInterrupt();
    if (status != QV_STATUS_SUCCESS) return status;
  }
  if (QVIProgressDelegate *progress = getProgressDelegate()) return progress->setProgress(fraction);
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIImageStage::beginRead(const QVIScene &scene) {
  const double magnification = scene.getMag();
  // The negated form also turns away a NaN magnification.
  if (!(magnification >= getMinMagnification() && magnification <= getMaxMagnification()))
    return QV_STATUS_MAGNIFICATION_OUT_OF_RANGE;

  QVIBoundScene clipped(this, scene);
  if (!clipped.clipToImage()) return QV_STATUS_SCENE_OUTSIDE_IMAGE;
  if (clipped.getScene() != scene) {
    // A scene that reaches less than half a pixel beyond the image is accepted, but only when its
    // whole pixels, which is what decoders are asked for, still lie inside the image.
    QVIBoundScene requested(this, scene);
    const bool inside = requested.areWholePixelsInsideImage();
    requested.snapToWholePixels();
    clipped.snapToWholePixels();
    if (!inside || requested.getScene() != clipped.getScene()) return QV_STATUS_SCENE_EXCEEDS_IMAGE;
  }

  // A strip height of 0 would leave the strip count undefined.
  const uint32_t stripHeight = getStripHeight();
  if (stripHeight == 0) return QV_STATUS_OUT_OF_RANGE;
  const int64_t rows = scene.getNumRows();
  // The read state is stored before beginDecode(), so a decoder can already ask for the strip
  // count and strip scenes there. Keeping the strip height means a later setStripHeight() does not
  // shift the strips of this read.
  reading_ = true;
  readScene_ = scene;
  readStripHeight_ = stripHeight;
  // Rounds up so that a partial last strip counts: 150 rows in strips of 64 give (64 + 150 - 1) /
  // 64 = 3.
  numStrips_ = rows > 0 ? int32_t((int64_t(stripHeight) + rows - 1) / stripHeight) : 0;

  QVStatusCode status = beginDecode(scene);
  if (status != QV_STATUS_SUCCESS) return status;
  status = reportProgress(0.0f);
  if (status != QV_STATUS_SUCCESS) {
    // The decoder's resources would otherwise stay allocated until the next read.
    endDecode();
    reading_ = false;
  }
  return status;
}

QVIScene QVIImageStage::getStripScene(int32_t index) const {
  const double row = readScene_.getRow();
  const double top = row + double(int64_t(index) * readStripHeight_);
  // What remains of the scene below this strip's top; it shortens the last strip. For a scene at
  // row 10 with 150 rows and strips of 64, strip 2 starts at row 138 and has 22 rows left.
  const double left = row + readScene_.getHeight() - top;
  const double height = double(readStripHeight_) < left ? double(readStripHeight_) : left;
  return QVIScene(readScene_.getCol(), top, readScene_.getWidth(), height, readScene_.getMag());
}

QVStatusCode QVIImageStage::readNextStrip(QVIRasterBuffer &buffer, const QVIScene &stripScene) {
  QVStatusCode status = decodeNextStrip(buffer, stripScene);
  if (status != QV_STATUS_SUCCESS) return status;
  // Measured at the strip's top, so it lags behind the decoded rows: three strips of 64, 64 and 22
  // rows report 0, 0.43 and 0.85, and endRead() reports 1.
  return reportProgress(float((stripScene.getRow() - readScene_.getRow()) / readScene_.getHeight()));
}

QVStatusCode QVIImageStage::endRead() {
  QVStatusCode status = endDecode();
  if (status != QV_STATUS_SUCCESS) return status;
  status = reportProgress(1.0f);
  if (status != QV_STATUS_SUCCESS) return status;
  reading_ = false;
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIImageStage::readScene(const QVIScene &scene, QVIRasterBuffer &buffer) {
  const int64_t cols = scene.getNumCols();
  const int64_t rows = scene.getNumRows();
  // Size and pixel checks come before beginRead(), so a mismatch returns with no decoder to close.
  if (cols > int64_t(buffer.getNumCols()) || rows > int64_t(buffer.getNumRows())) return QV_STATUS_BUFFER_TOO_SMALL;
  const QVIPixel *pixel = getPixelProps();
  if (!pixel) return QV_STATUS_DATATYPE_MISMATCH;
  QVStatusCode status = pixel->checkCompatibility(buffer.getPixelProps());
  if (status != QV_STATUS_SUCCESS) return status;
  status = beginRead(scene);
  if (status != QV_STATUS_SUCCESS) return status;

  const int32_t strips = numStrips_;
  for (int32_t i = 0; i < strips; ++i) {
    const QVIScene strip = getStripScene(i);
    // The strip's row inside the buffer, rounded to the nearest whole row because fractional scene
    // rows can make the difference come out just below it, such as 63.9999 for 64.
    const double rowDelta = std::floor(strip.getRow() - scene.getRow() + 0.5);
    const int32_t stripCols = strip.getNumCols();
    const int32_t stripRows = strip.getNumRows();
    if (stripCols <= 0 || stripRows <= 0) {
      // Closes the decoder before leaving. The status of endRead() is dropped here and below, so
      // that the caller learns the first cause.
      endRead();
      return QV_STATUS_BUFFER_WINDOW_FAILED;
    }
    // A window that cannot allocate throws; the exception passes to the caller's guard.
    QVIRasterBuffer window(buffer, 0, uint32_t(rowDelta), uint32_t(stripCols), uint32_t(stripRows));
    status = readNextStrip(window, strip);
    if (status != QV_STATUS_SUCCESS) {
      endRead();
      return status;
    }
  }
  return endRead();
}

QVStatusCode QVIImageStage::fillWithBackground(const QVIScene &scene, QVIRasterBuffer &buffer) {
  const QVIPixel *background = getBackgroundPixel();
  if (!background) return QV_STATUS_SUCCESS;
  const int32_t cols = scene.getNumCols();
  const int32_t rows = scene.getNumRows();
  if (cols <= 0 || rows <= 0) return QV_STATUS_SUCCESS;
  // Bands beyond the shorter of the two are left as they are: a 4-band buffer with a 3-band
  // background keeps its fourth band.
  const uint16_t bands =
      buffer.getNumBands() < background->getNumBands() ? buffer.getNumBands() : background->getNumBands();
  for (uint16_t b = 0; b < bands; ++b) {
    switch (background->getSample(b)->getDataType()) {
      case QVI_SAMPLE_UINT8:
      case QVI_SAMPLE_SINT8:
      case QVI_SAMPLE_UINT16:
      case QVI_SAMPLE_SINT16:
      case QVI_SAMPLE_UINT32:
      case QVI_SAMPLE_SINT32:
      case QVI_SAMPLE_FLOAT32:
      case QVI_SAMPLE_FLOAT64:
        break;
      default:
        // Types are checked band by band, so the bands before an unsupported one have already been
        // filled.
        return QV_STATUS_UNSUPPORTED_DATATYPE;
    }
    QVStatusCode status = buffer.fillBandArea(b, uint32_t(cols), uint32_t(rows), background->getSampleValueAddr(b));
    if (status != QV_STATUS_SUCCESS) return status;
  }
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
