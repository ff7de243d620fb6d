/*
 * Places a source image at an offset on a canvas of its own size and decodes the canvas strip by
 * strip. beginDecode maps the requested scene into source pixels and works out which strips the
 * source touches. decodeNextStrip then lays down the background, if there is one, and reads or
 * merges the source's part over it. Two countdowns carry the position from strip to strip, so
 * strips must be decoded in order from the top, after beginDecode and before endDecode.
 */
#include "QVIEmbeddedImage.h"

#include "QVIBoundScene.h"
#include "QVIFillBuffer.h"
#include "QVIGeoCoord.h"
#include "QVIPixel.h"
#include "QVIRasterBuffer.h"
#include "QVIUtils.h"
#include "QVUtilException.h"

#include <cmath>
#include <new>

namespace Quovane {

QVIEmbeddedImage *QVIEmbeddedImage::create() { return new (std::nothrow) QVIEmbeddedImage(); }

QVIEmbeddedImage::~QVIEmbeddedImage() {
  if (ownsFillBuffer_) delete fillBuffer_;
}

QVStatusCode QVIEmbeddedImage::initialize(QVIImageStage *source, uint32_t canvasWidth, uint32_t canvasHeight,
                                          double xOffset, double yOffset, const QVIPixel *background,
                                          const QVIPixel *noData) {
  QVStatusCode status = QVIImageFilter::initialize(source);
  if (status != QV_STATUS_SUCCESS) return status;
  xOffset_ = xOffset;
  yOffset_ = yOffset;
  const QVIPixel *props = source->getPixelProps();
  if (!props) return QV_STATUS_DATATYPE_MISMATCH;
  if (background && (status = props->checkCompatibility(*background)) != QV_STATUS_SUCCESS) return status;
  if (noData && (status = props->checkCompatibility(*noData)) != QV_STATUS_SUCCESS) return status;
  // Pixels passed in were checked against the source's properties above; a missing one is taken
  // from the source.
  if (!background) background = source->getBackgroundPixel();
  if (!noData) noData = source->getNoDataPixel();
  setDimensions(canvasWidth, canvasHeight);
  if (const QVIGeoCoord *sourceGeo = source->getGeoCoord()) {
    try {
      QVIGeoCoord geo(*sourceGeo);
      // Moves the origin from the source's corner to the canvas's. With x at 1000, a resolution of
      // 2 and an offset of 100 pixels, the canvas starts at 800.
      geo.setX(geo.getX() - geo.getXRes() * xOffset);
      geo.setY(geo.getY() - geo.getYRes() * yOffset);
      if ((status = setGeoCoord(geo)) != QV_STATUS_SUCCESS) return status;
    } catch (const QVUtilException &e) {
      return e.getStatus();
    }
  }
  // With no background from either side, strips are not filled and samples outside the source keep
  // what the buffer held.
  backgroundFill_ = background != nullptr;
  if ((status = setBackgroundPixel(background)) != QV_STATUS_SUCCESS ||
      (status = setNoDataPixel(noData)) != QV_STATUS_SUCCESS)
    return status;
  // A buffer set before initialize is kept; otherwise one is made now that the pixel properties
  // are known.
  return fillBuffer_ ? QV_STATUS_SUCCESS : setFillBuffer(nullptr);
}

// A buffer passed in is borrowed and replaces an owned one, which is deleted. Null asks for an
// owned buffer: one already owned is kept, a borrowed one is replaced, and a failure leaves the
// fields as they were.
QVStatusCode QVIEmbeddedImage::setFillBuffer(QVIFillBuffer *fillBuffer) {
  if (fillBuffer) {
    if (ownsFillBuffer_) delete fillBuffer_;
    fillBuffer_ = fillBuffer;
    ownsFillBuffer_ = false;
    return QV_STATUS_SUCCESS;
  }
  if (ownsFillBuffer_) return QV_STATUS_SUCCESS;
  if (!getPixelProps()) return QV_STATUS_DATATYPE_MISMATCH;
  try {
    QVIFillBuffer *own = new (std::nothrow) QVIFillBuffer(*getPixelProps());
    if (!own) return QV_STATUS_OUT_OF_MEMORY;
    fillBuffer_ = own;
    ownsFillBuffer_ = true;
    return QV_STATUS_SUCCESS;
  } catch (const QVUtilException &e) {
    return e.getStatus();
  }
}

// Rounded to a whole pixel so that source and canvas samples line up: an offset of 101 at
// magnification 0.5 gives 51. Code that places the source must use this value, not xOffset_
// itself.
double QVIEmbeddedImage::getXOffsetAtMag(double magnification) const {
  return std::floor(xOffset_ * magnification + 0.5);
}

double QVIEmbeddedImage::getYOffsetAtMag(double magnification) const {
  return std::floor(yOffset_ * magnification + 0.5);
}

// With an offset of 100 at magnification 1, canvas columns 0 to 300 become source columns -100 to
// 200, and a source 150 wide clips them to 0 to 150. When nothing overlaps, sourceScene still
// receives the unclipped scene, so the result must be tested first.
bool QVIEmbeddedImage::mapSceneToSource(const QVIScene &scene, QVIScene &sourceScene) {
  const double m = scene.getMag();
  QVIBoundScene mapped(getPreviousStage(), QVIScene(double(scene.getUpperLeftColInt()) - getXOffsetAtMag(m),
                                                    double(scene.getUpperLeftRowInt()) - getYOffsetAtMag(m),
                                                    scene.getNumCols(), scene.getNumRows(), m));
  const bool touches = mapped.clipToImage();
  sourceScene = mapped.getScene();
  return touches;
}

QVStatusCode QVIEmbeddedImage::getSizeAtMagnification(double magnification, int32_t &width, int32_t &height) {
  return QVIUtils::getDimsAtMag(getWidth(), getHeight(), magnification, width, height);
}

int64_t QVIEmbeddedImage::estimateSceneCost(const QVIScene &scene) {
  QVIScene mapped;
  return mapSceneToSource(scene, mapped) ? getPreviousStage()->estimateSceneCost(mapped) : 0;
}

bool QVIEmbeddedImage::mapSceneToReader(const QVIScene &scene, QVIScene &readerScene) {
  QVIScene mapped;
  return mapSceneToSource(scene, mapped) && QVIImageFilter::mapSceneToReader(mapped, readerScene);
}

QVStatusCode QVIEmbeddedImage::beginDecode(const QVIScene &scene) {
  requestedScene_ = scene;
  sourceReading_ = false;
  hasSource_ = mapSceneToSource(scene, sourceScene_) && sourceScene_.getNumRows() > 0 && sourceScene_.getNumCols() > 0;
  if (!hasSource_) return QV_STATUS_SUCCESS;
  const int64_t h = getStripHeight();
  if (h <= 0) return QV_STATUS_OUT_OF_RANGE;
  // The scene row at which the source starts, and the row just below its part of the scene.
  int64_t g = int64_t(getYOffsetAtMag(scene.getMag())) - scene.getUpperLeftRowInt();
  int64_t e = g + sourceScene_.getNumRows();
  // The source starts above the scene, so its clipped part begins at the scene's first row.
  if (g < 0) {
    e = sourceScene_.getNumRows();
    g = 0;
  }
  // With strips of 64 rows and a source over scene rows 100 to 299, g is 100 and e is 300, giving
  // strips 1 to 4. The subtraction covers an end on a strip boundary: e of 256 gives 3, because
  // row 256 is no longer part of the source.
  firstStripCountdown_ = int32_t(g / h);
  lastStripCountdown_ = int32_t(e / h - (e % h == 0 ? 1 : 0));
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIEmbeddedImage::readThroughFillBuffer(QVIRasterBuffer &window, const QVIScene &part) {
  // The shared planes are laid out for the fill buffer's pixel; another sample size would overrun them.
  const QVIPixel &props = window.getPixelProps();
  const QVIPixel &planes = fillBuffer_->getPixelProps();
  if (props.getNumBands() != planes.getNumBands()) return QV_STATUS_BAND_COUNT_MISMATCH;
  for (uint16_t b = 0; b < props.getNumBands(); ++b)
    if (props.getSample(b)->getNumBytes() != planes.getSample(b)->getNumBytes()) return QV_STATUS_DATATYPE_MISMATCH;
  const uint32_t cols = uint32_t(part.getNumCols()), rows = uint32_t(part.getNumRows());
  // The product is taken in 64 bits so that large strips cannot wrap.
  if (!fillBuffer_->resize(uint64_t(cols) * rows)) return QV_STATUS_FILTER_OUT_OF_MEMORY;
  // The planes are reused between strips, so zeroing keeps samples of an earlier strip from
  // showing where the source writes nothing.
  fillBuffer_->fillBytes(0);
  QVIRasterBuffer fill(props, cols, rows, fillBuffer_->getBandData());
  QVIImageStage *source = getPreviousStage();
  QVStatusCode status = source->readNextStrip(fill, part);
  if (status != QV_STATUS_SUCCESS) return status;
  if (QVIMaskSource *maskSource = source->getMaskSource())
    return window.mergeWithMask(mergeMethod_, fill, getNoDataPixel(), maskSource, part);
  return window.merge(mergeMethod_, fill, getNoDataPixel(), part.getMag());
}

QVStatusCode QVIEmbeddedImage::decodeNextStrip(QVIRasterBuffer &buffer, const QVIScene &stripScene) {
  QVStatusCode status;
  if (backgroundFill_ && (status = fillWithBackground(stripScene, buffer)) != QV_STATUS_SUCCESS) return status;
  if (!hasSource_) return QV_STATUS_SUCCESS;
  // Both count down on each strip while there is a source, even on those skipped below. first is 0
  // on the source's first strip and last is 0 on its final one; starting from 1 and 4, strip 0 is
  // skipped, 1 to 4 are read and strip 5 sees last at -1.
  const int32_t first = firstStripCountdown_--;
  const int32_t last = lastStripCountdown_--;
  if (first > 0 || last < 0) return QV_STATUS_SUCCESS;

  const double m = stripScene.getMag();
  QVIBoundScene shifted(getPreviousStage(), stripScene);
  shifted.moveBy(-getXOffsetAtMag(m), -getYOffsetAtMag(m), QVIBoundScene::MODE_NONE);
  // Kept before clipping, because the part's offset inside the buffer is measured from the whole
  // strip's corner.
  const QVIScene placed = shifted.getScene();
  if (!shifted.intersectWith(sourceScene_)) return QV_STATUS_SUCCESS;
  const QVIScene part = shifted.getScene();
  const int64_t h = getStripHeight();
  QVIImageStage *source = getPreviousStage();

  if (first == 0) {
    // A first part of full height means the strips already line up, so one read serves the whole
    // source. A shorter one is read alone, and the rest is started below.
    status = source->beginRead(part.getNumRows() == h ? sourceScene_ : part);
    if (status != QV_STATUS_SUCCESS) return status;
    sourceReading_ = true;
  }
  if (!sourceReading_) return QV_STATUS_SUCCESS;

  const int64_t cols = part.getNumCols(), rows = part.getNumRows();
  int64_t colOffset = int64_t(part.getUpperLeftColInt()) - placed.getUpperLeftColInt();
  int64_t rowOffset = int64_t(part.getUpperLeftRowInt()) - placed.getUpperLeftRowInt();
  // Rounding can push the part past the buffer's edge: row offset 37 with 28 rows in a 64-row
  // buffer ends at 65, so it moves back to 36.
  if (colOffset + cols > int64_t(buffer.getNumCols())) colOffset = int64_t(buffer.getNumCols()) - cols;
  if (rowOffset + rows > int64_t(buffer.getNumRows())) rowOffset = int64_t(buffer.getNumRows()) - rows;
  // A part that cannot lie inside the strip fails the strip rather than write outside it.
  if (cols <= 0 || rows <= 0 || colOffset < 0 || rowOffset < 0) return QV_STATUS_BUFFER_WINDOW_FAILED;

  try {
    QVIRasterBuffer window(buffer, uint32_t(colOffset), uint32_t(rowOffset), uint32_t(cols), uint32_t(rows));
    // Without a mask or no-data pixel every source sample counts, so the source can write straight
    // into the strip; otherwise it must be merged over the background.
    if (!source->getMaskSource() && !getNoDataPixel())
      status = source->readNextStrip(window, part);
    else
      status = readThroughFillBuffer(window, part);
  } catch (const QVUtilException &e) {
    status = e.getStatus();
  }
  if (status != QV_STATUS_SUCCESS) return status;

  // Tested before the restart, so a source that ends in its first strip is not begun again with no
  // rows left.
  if (last == 0) return endSourceRead();
  if (first == 0 && rows < h) {
    // Restart the read below this part so that the source's strips line up with the canvas strips.
    if ((status = endSourceRead()) != QV_STATUS_SUCCESS) return status;
    // If the source's first 28 rows filled the bottom of a 64-row strip, the new read starts at
    // row 28 and the next strip takes rows 28 to 91.
    const QVIScene rest(sourceScene_.getUpperLeftColInt(), double(sourceScene_.getUpperLeftRowInt()) + rows,
                        sourceScene_.getNumCols(), double(sourceScene_.getNumRows()) - rows, sourceScene_.getMag());
    if ((status = source->beginRead(rest)) != QV_STATUS_SUCCESS) return status;
    sourceReading_ = true;
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIEmbeddedImage::endSourceRead() {
  // Cleared before the call so that endDecode does not end the same read again if endRead fails.
  sourceReading_ = false;
  return getPreviousStage()->endRead();
}

// Closes a read left open when decoding stops early or a strip fails; after the source's last
// strip there is normally nothing to end.
QVStatusCode QVIEmbeddedImage::endDecode() { return sourceReading_ ? endSourceRead() : QV_STATUS_SUCCESS; }

}  // namespace Quovane
