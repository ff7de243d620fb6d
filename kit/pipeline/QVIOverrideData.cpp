/*
 * Implements the storage behind the override mix-ins: each group owns its objects through raw
 * pointers, frees them in its destructor and fills them with copies. Most setters go through
 * replaceObject, while metadata is refilled in place and the two dynamic range pixels are
 * exchanged as a pair. The pixel description comes before its dynamic range, because the range
 * pixels are made as copies of it.
 */
#include "QVIOverrideData.h"

#include "QVIGeoCoord.h"
#include "QVIImage.h"
#include "QVIMetadataDatabase.h"
#include "QVIPixel.h"
#include "QVIPixelLookupTable.h"
#include "QVUtilException.h"

#include <new>

namespace Quovane {

namespace {

// A copy made with non-throwing new; null when memory or the copy's own allocation fails.
template <class T>
T *copyOf(const T &value) {
  try {
    return new (std::nothrow) T(value);
  } catch (const QVUtilException &) {
    return nullptr;
  }
}

// A failed copy returns before the delete, so the held object stays as it was.
template <class T>
QVStatusCode replaceObject(T *&held, const T *value) {
  T *copy = nullptr;
  if (value && !(copy = copyOf(*value))) return QV_STATUS_OUT_OF_MEMORY;
  delete held;
  held = copy;
  return QV_STATUS_SUCCESS;
}

}  // namespace

QVStatusCode replacePixel(QVIPixel *&held, const QVIPixel *value) { return replaceObject(held, value); }

QVIOverrideMetadataData::~QVIOverrideMetadataData() { delete metadata_; }

// A database already held is emptied and refilled, so its address does not change; its old entries
// are gone even if the merge then fails. Null leaves an empty database, not a null pointer.
QVStatusCode QVIOverrideMetadataData::storeMetadata(const QVIMetadataDatabase *database) {
  // Emptying the own database first and merging it into itself would lose everything.
  if (database == metadata_ && database) return QV_STATUS_SUCCESS;
  if (metadata_) {
    metadata_->removeAll();
    return database ? metadata_->merge(*database) : QV_STATUS_SUCCESS;
  }
  try {
    metadata_ = database ? new (std::nothrow) QVIMetadataDatabase(*database) : new (std::nothrow) QVIMetadataDatabase();
  } catch (const QVUtilException &e) {
    return e.getStatus();
  }
  return metadata_ ? QV_STATUS_SUCCESS : QV_STATUS_OUT_OF_MEMORY;
}

QVIOverridePixelLookupTablesData::~QVIOverridePixelLookupTablesData() { delete lookupTable_; }

QVStatusCode QVIOverridePixelLookupTablesData::storeLookupTable(const QVIPixelLookupTable *table) {
  return replaceObject(lookupTable_, table);
}

QVIOverrideGeoCoordData::~QVIOverrideGeoCoordData() { delete geoCoord_; }

QVStatusCode QVIOverrideGeoCoordData::storeGeoCoord(const QVIGeoCoord &geoCoord, bool isDefault) {
  QVStatusCode status = replaceObject(geoCoord_, &geoCoord);
  // Unlike the other setters, a failure here also drops the old placement, so the stage is left
  // with none.
  if (status != QV_STATUS_SUCCESS) {
    delete geoCoord_;
    geoCoord_ = nullptr;
    return status;
  }
  defaultGeoCoord_ = isDefault;
  return QV_STATUS_SUCCESS;
}

// Places row 0 at the top with y falling to 0 at the last row: for a height of 100, row 0 is at 99
// and row 99 at 0.
QVStatusCode QVIOverrideGeoCoordData::setDefaultGeoCoord(QVIImage &image) {
  // In double, so that a height of 0 gives -1 rather than a wrapped unsigned value.
  const QVIGeoCoord geo(0.0, double(image.getHeight()) - 1.0, 1.0, -1.0, 0.0, 0.0, nullptr);
  return storeGeoCoord(geo, true);
}

QVIOverrideBackgroundPixelData::~QVIOverrideBackgroundPixelData() {
  delete backgroundPixel_;
  delete noDataPixel_;
}

QVIOverridePixelPropsData::~QVIOverridePixelPropsData() {
  delete pixelProps_;
  delete minDynamicRange_;
  delete maxDynamicRange_;
}

QVStatusCode QVIOverridePixelPropsData::setPixelProps(const QVIPixel &pixel) {
  QVStatusCode status = replacePixel(pixelProps_, &pixel);
  return status != QV_STATUS_SUCCESS ? status : resetDynamicRange();
}

// Copying the description gives both range pixels its layout, and their samples are then set to
// the extremes. Without a description there is nothing to derive, and the call succeeds unchanged.
QVStatusCode QVIOverridePixelPropsData::resetDynamicRange() {
  if (!pixelProps_) return QV_STATUS_SUCCESS;
  QVStatusCode status = storeDynamicRange(*pixelProps_, *pixelProps_);
  if (status == QV_STATUS_SUCCESS) {
    minDynamicRange_->setSampleValuesToMin();
    maxDynamicRange_->setSampleValuesToMax();
  }
  return status;
}

QVStatusCode QVIOverridePixelPropsData::storeDynamicRange(const QVIPixel &minimum, const QVIPixel &maximum) {
  // Both copies first: either argument may be one of the pixels replaced here.
  QVIPixel *newMinimum = copyOf(minimum);
  QVIPixel *newMaximum = copyOf(maximum);
  // The pair is replaced together or not at all, so minimum and maximum always come from the same
  // call.
  if (!newMinimum || !newMaximum) {
    delete newMinimum;
    delete newMaximum;
    return QV_STATUS_OUT_OF_MEMORY;
  }
  delete minDynamicRange_;
  delete maxDynamicRange_;
  minDynamicRange_ = newMinimum;
  maxDynamicRange_ = newMaximum;
  return QV_STATUS_SUCCESS;
}

// Applies to every band of the description and leaves the dynamic range pixels alone. A count of
// 0, or no description, changes nothing and still reports success.
QVStatusCode QVIOverridePixelPropsData::storeBitsPerSample(uint8_t bits) {
  if (bits == 0 || !pixelProps_) return QV_STATUS_SUCCESS;
  for (uint16_t b = 0; b < pixelProps_->getNumBands(); ++b) pixelProps_->getSample(b)->setBitsPerSample(bits);
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
