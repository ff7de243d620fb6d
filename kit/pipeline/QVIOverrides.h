// Override mix-ins: each stores one property group in the stage itself (see QVIOverrideData.h) and
// answers the matching virtual operations from it; stacked over QVIImageStage they describe a whole
// image, stacked over QVIImageFilter they override part of what the source says.
#pragma once

#include "QVIImageStage.h"
#include "QVIOverrideData.h"

namespace Quovane {

template <class B>
struct QVIOverrideMetadata : B, QVIOverrideMetadataData {
  QVIMetadataDatabase *getMetadata() override { return metadata_; }
  // Empties an existing database and merges the given one into it; the first call creates it.
  QVStatusCode setMetadata(const QVIMetadataDatabase *database) override { return storeMetadata(database); }
};

template <class B>
struct QVIOverridePixelLookupTables : B, QVIOverridePixelLookupTablesData {
  const QVIPixelLookupTable *getPixelLookupTable() override { return lookupTable_; }
  QVStatusCode setPixelLookupTable(const QVIPixelLookupTable *table) override { return storeLookupTable(table); }
};

template <class B>
struct QVIOverrideDelegates : B, QVIOverrideDelegatesData {
  void setProgressDelegate(QVIProgressDelegate *delegate) override { progressDelegate_ = delegate; }
  QVIProgressDelegate *getProgressDelegate() override { return progressDelegate_; }
  void setInterruptDelegate(QVIInterruptDelegate *delegate) override { interruptDelegate_ = delegate; }
  QVIInterruptDelegate *getInterruptDelegate() override { return interruptDelegate_; }
};

template <class B>
struct QVIOverrideStripHeight : B, QVIOverrideStripHeightData {
  uint32_t getStripHeight() override { return stripHeight_; }
  QVStatusCode setStripHeight(uint32_t rows) override {
    stripHeight_ = rows;
    return QV_STATUS_SUCCESS;
  }
};

template <class B>
struct QVIOverrideIsSelective : B, QVIOverrideIsSelectiveData {
  bool isSelective() override { return selective_; }
};

template <class B>
struct QVIOverrideMagnification : B, QVIOverrideMagnificationData {
  double getMinMagnification() override { return minMagnification_; }
  double getMaxMagnification() override { return maxMagnification_; }
};

template <class B>
struct QVIOverrideGeoCoord : B, QVIOverrideGeoCoordData {
  const QVIGeoCoord *getGeoCoord() override { return geoCoord_; }
  bool isDefaultGeoCoord() override { return defaultGeoCoord_; }
  QVStatusCode setGeoCoord(const QVIGeoCoord &geoCoord) override { return storeGeoCoord(geoCoord, false); }
};

template <class B>
struct QVIOverrideBackgroundPixel : B, QVIOverrideBackgroundPixelData {
  const QVIPixel *getBackgroundPixel() override { return backgroundPixel_; }
  const QVIPixel *getNoDataPixel() override { return noDataPixel_; }
  QVStatusCode setBackgroundPixel(const QVIPixel *pixel) override { return replacePixel(backgroundPixel_, pixel); }
  QVStatusCode setNoDataPixel(const QVIPixel *pixel) override { return replacePixel(noDataPixel_, pixel); }
};

template <class B>
struct QVIOverridePixelProps : B, QVIOverridePixelPropsData {
  const QVIPixel *getPixelProps() override { return pixelProps_; }
  const QVIPixel *getMinDynamicRange() override { return minDynamicRange_; }
  const QVIPixel *getMaxDynamicRange() override { return maxDynamicRange_; }
  QVStatusCode setDynamicRange(const QVIPixel &minimum, const QVIPixel &maximum) override {
    return storeDynamicRange(minimum, maximum);
  }
  QVStatusCode setBitsPerSample(uint8_t bits) override { return storeBitsPerSample(bits); }
};

template <class B>
struct QVIOverrideDimensions : B, QVIOverrideDimensionsData {
  uint32_t getWidth() override { return width_; }
  uint32_t getHeight() override { return height_; }
};

// All ten groups, for a stage that owns its whole description (readers, the mosaic).
template <class B>
using QVIOverrideAll = QVIOverrideDimensions<QVIOverridePixelProps<
    QVIOverrideBackgroundPixel<QVIOverrideGeoCoord<QVIOverrideMagnification<QVIOverrideIsSelective<
        QVIOverrideStripHeight<QVIOverrideDelegates<QVIOverridePixelLookupTables<QVIOverrideMetadata<B>>>>>>>>>>;

}  // namespace Quovane
