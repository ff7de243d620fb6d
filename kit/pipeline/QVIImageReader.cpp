/*
 * Answers size, cost and mapping questions from a reader's own description, and moves that
 * description between images, readers and metadata databases. Both ways of filling it go through
 * the override setters, stop at the first failure with the earlier properties already set, and end
 * by removing the standard items from the reader's metadata. Writing leaves out what reading can
 * restore by default, such as a full dynamic range or a made-up geo placement.
 */
#include "QVIImageReader.h"

#include "QVIBoundScene.h"
#include "QVIGeoCoord.h"
#include "QVIMetadataDatabase.h"
#include "QVIMetadataReadAccessor.h"
#include "QVIMetadataWriteAccessor.h"
#include "QVIPixel.h"
#include "QVIPixelLookupTable.h"
#include "QVIUtils.h"
#include "QVUtilException.h"

namespace Quovane {

QVStatusCode QVIImageReader::getSizeAtMagnification(double magnification, int32_t &width, int32_t &height) {
  // Written as a negated test so that a NaN magnification is rejected too.
  if (!(magnification >= getMinMagnification() && magnification <= getMaxMagnification()))
    return QV_STATUS_OUT_OF_RANGE;
  return QVIUtils::getDimsAtMag(getWidth(), getHeight(), magnification, width, height);
}

int64_t QVIImageReader::estimateSceneCost(const QVIScene &scene) {
  const int64_t bytesPerPixel = getPixelProps() ? getPixelProps()->getNumBytes() : 0;
  // Multiplies in 64 bits and divides last: 1024 x 64 pixels of 3 bytes are 196608 bytes, so 192.
  // Less than 1024 bytes rounds down to 0, as does a reader without pixel properties.
  return int64_t(scene.getNumCols()) * scene.getNumRows() * bytesPerPixel / 1024;
}

bool QVIImageReader::mapSceneToReader(const QVIScene &scene, QVIScene &readerScene) {
  QVIBoundScene bound(this, scene);
  const bool clipped = bound.clipToImage();
  // When clipping fails the caller gets the scene back unclipped, so the return value must be
  // checked before using it.
  readerScene = clipped ? bound.getScene() : scene;
  return clipped;
}

QVStatusCode QVIImageReader::initFromImage(QVIImage *image) {
  QVStatusCode status = QV_STATUS_SUCCESS;
  if (!image) return setMetadata(nullptr);
  if ((status = setDimensions(image->getWidth(), image->getHeight())) != QV_STATUS_SUCCESS) return status;
  if (image->getPixelProps() && (status = setPixelProps(*image->getPixelProps())) != QV_STATUS_SUCCESS) return status;
  if ((status = setBackgroundPixel(image->getBackgroundPixel())) != QV_STATUS_SUCCESS ||
      (status = setNoDataPixel(image->getNoDataPixel())) != QV_STATUS_SUCCESS ||
      (status = setPixelLookupTable(image->getPixelLookupTable())) != QV_STATUS_SUCCESS)
    return status;
  // A range needs both ends; with one missing, this reader's range is left alone.
  if (image->getMinDynamicRange() && image->getMaxDynamicRange() &&
      (status = setDynamicRange(*image->getMinDynamicRange(), *image->getMaxDynamicRange())) != QV_STATUS_SUCCESS)
    return status;
  // A made-up placement is made anew for this reader, not copied as if it had been read or set.
  if (image->isDefaultGeoCoord())
    status = setDefaultGeoCoord(*this);
  else if (image->getGeoCoord())
    status = setGeoCoord(*image->getGeoCoord());
  if (status != QV_STATUS_SUCCESS) return status;
  setMagnificationRange(image->getMinMagnification(), image->getMaxMagnification());
  if ((status = setMetadata(image->getMetadata())) != QV_STATUS_SUCCESS) return status;
  // Even an image without metadata leaves this reader with an empty database, so getMetadata() can
  // be dereferenced here.
  QVIMetadataWriteAccessor accessor(*getMetadata());
  return accessor.removeImageDescription();
}

// With usePixelProps set, pixel is overwritten from the database and applied to the reader;
// otherwise the caller's pixel is taken as the description and the reader's pixel properties are
// not touched.
QVStatusCode QVIImageReader::initFromMetadata(const QVIMetadataDatabase &database, QVIPixel &pixel, bool usePixelProps,
                                              bool readGeo) {
  try {
    QVIMetadataReadAccessor reader(database);
    QVStatusCode status;
    if (usePixelProps && (status = reader.getPixelProps(pixel)) != QV_STATUS_SUCCESS) return status;

    // Copies of pixel give the values read below the right bands and sample type.
    QVIPixel minimum(pixel), maximum(pixel);
    // A failure to read the range counts as no range stored, and the full range of the sample type
    // is used. The background and no-data pixels are treated alike: a failed read passes null to
    // the setter.
    if (reader.getDynamicRange(minimum, maximum) != QV_STATUS_SUCCESS) {
      minimum.setSampleValuesToMin();
      maximum.setSampleValuesToMax();
    }
    if (usePixelProps && (status = setPixelProps(pixel)) != QV_STATUS_SUCCESS) return status;
    if ((status = setDynamicRange(minimum, maximum)) != QV_STATUS_SUCCESS) return status;

    QVIPixel background(pixel);
    status = setBackgroundPixel(reader.getBackgroundPixel(background) == QV_STATUS_SUCCESS ? &background : nullptr);
    if (status != QV_STATUS_SUCCESS) return status;
    QVIPixel noData(pixel);
    status = setNoDataPixel(reader.getNoDataPixel(noData) == QV_STATUS_SUCCESS ? &noData : nullptr);
    if (status != QV_STATUS_SUCCESS) return status;

    QVIPixelLookupTable *table = nullptr;
    if ((status = reader.getLookupTable(pixel, table)) != QV_STATUS_SUCCESS) return status;
    status = setPixelLookupTable(table);
    // The table belongs to this function and is deleted as soon as it has been handed over, so the
    // setter must not keep the pointer. With no table this deletes null, which is harmless.
    delete table;
    if (status != QV_STATUS_SUCCESS) return status;

    if (readGeo) {
      QVIGeoCoord geo;
      bool found = false;
      if ((status = geo.readFromMetadata(database, found)) != QV_STATUS_SUCCESS) return status;
      status = found ? setGeoCoord(geo) : setDefaultGeoCoord(*this);
      if (status != QV_STATUS_SUCCESS) return status;
    }
    // This route does not set the metadata, so there may be none. The removal comes last because
    // the database passed in may be the reader's own, whose items are needed until here.
    if (!getMetadata()) return QV_STATUS_SUCCESS;
    QVIMetadataWriteAccessor writer(*getMetadata());
    return writer.removeImageDescription();
  } catch (const QVUtilException &e) {
    return e.getStatus();
  }
}

QVStatusCode QVIImageReader::writeImageMetadata(QVIMetadataWriteAccessor &accessor, QVIImage &image) {
  QVStatusCode status;
  if ((status = accessor.setDimensions(image.getWidth(), image.getHeight())) != QV_STATUS_SUCCESS) return status;
  if (image.getPixelProps() && (status = accessor.setPixelProps(*image.getPixelProps(), false)) != QV_STATUS_SUCCESS)
    return status;
  // A full range is not written, since initFromMetadata() falls back to it when none is stored.
  if (!image.isFullDynamicRange() && image.getMinDynamicRange() && image.getMaxDynamicRange() &&
      (status = accessor.setDynamicRange(*image.getMinDynamicRange(), *image.getMaxDynamicRange())) !=
          QV_STATUS_SUCCESS)
    return status;
  if (image.getPixelLookupTable() &&
      (status = accessor.setLookupTable(*image.getPixelLookupTable())) != QV_STATUS_SUCCESS)
    return status;
  if (image.getBackgroundPixel() &&
      (status = accessor.setBackgroundPixel(*image.getBackgroundPixel())) != QV_STATUS_SUCCESS)
    return status;
  if (image.getNoDataPixel() && (status = accessor.setNoDataPixel(*image.getNoDataPixel())) != QV_STATUS_SUCCESS)
    return status;
  // A made-up placement is not written, so it cannot later be mistaken for a real one;
  // initFromMetadata() makes a default again.
  if (!image.isDefaultGeoCoord() && image.getGeoCoord() &&
      (status = accessor.setGeoCoord(*image.getGeoCoord())) != QV_STATUS_SUCCESS)
    return status;
  double storedSize;
  // The stored value itself is not used: the size is written only when the lookup reports that
  // none exists, so a size recorded earlier is kept.
  if (accessor.getInputFileSize(storedSize) != QV_STATUS_METADATA_NOT_FOUND) return QV_STATUS_SUCCESS;
  return accessor.setInputFileSize(double(image.getFileSize()));
}

}  // namespace Quovane
