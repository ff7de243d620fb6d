// The property groups that override mix-ins store in a stage itself. Setters copy their argument
// (copy first, then replace, so a stage may be handed its own object); a null pixel or table clears.
#pragma once

#include "QVStatus.h"

#include <cstdint>

namespace Quovane {

class QVIGeoCoord;
class QVIImage;
class QVIInterruptDelegate;
class QVIMetadataDatabase;
class QVIPixel;
class QVIPixelLookupTable;
class QVIProgressDelegate;

class QVIOverrideMetadataData {
 public:
  QVIOverrideMetadataData() = default;
  ~QVIOverrideMetadataData();
  QVIOverrideMetadataData(const QVIOverrideMetadataData &) = delete;
  QVIOverrideMetadataData &operator=(const QVIOverrideMetadataData &) = delete;

 protected:
  QVStatusCode storeMetadata(const QVIMetadataDatabase *database);
  QVIMetadataDatabase *metadata_ = nullptr;
};

class QVIOverridePixelLookupTablesData {
 public:
  QVIOverridePixelLookupTablesData() = default;
  ~QVIOverridePixelLookupTablesData();
  QVIOverridePixelLookupTablesData(const QVIOverridePixelLookupTablesData &) = delete;
  QVIOverridePixelLookupTablesData &operator=(const QVIOverridePixelLookupTablesData &) = delete;

 protected:
  QVStatusCode storeLookupTable(const QVIPixelLookupTable *table);
  QVIPixelLookupTable *lookupTable_ = nullptr;
};

class QVIOverrideDelegatesData {
 protected:
  QVIProgressDelegate *progressDelegate_ = nullptr;
  QVIInterruptDelegate *interruptDelegate_ = nullptr;
};

class QVIOverrideStripHeightData {
 protected:
  uint32_t stripHeight_ = 16;
};

class QVIOverrideIsSelectiveData {
 public:
  void setSelective(bool selective) { selective_ = selective; }

 protected:
  bool selective_ = true;
};

class QVIOverrideMagnificationData {
 public:
  QVStatusCode setMagnificationRange(double minimum, double maximum) {
    minMagnification_ = minimum;
    maxMagnification_ = maximum;
    return QV_STATUS_SUCCESS;
  }

 protected:
  double minMagnification_ = 1.0;
  double maxMagnification_ = 1.0;
};

class QVIOverrideGeoCoordData {
 public:
  QVIOverrideGeoCoordData() = default;
  ~QVIOverrideGeoCoordData();
  QVIOverrideGeoCoordData(const QVIOverrideGeoCoordData &) = delete;
  QVIOverrideGeoCoordData &operator=(const QVIOverrideGeoCoordData &) = delete;

  // Origin (0, height - 1), resolution (1, -1), no rotation, no WKT; marked as the default.
  QVStatusCode setDefaultGeoCoord(QVIImage &image);

 protected:
  QVStatusCode storeGeoCoord(const QVIGeoCoord &geoCoord, bool isDefault);
  QVIGeoCoord *geoCoord_ = nullptr;
  bool defaultGeoCoord_ = false;
};

class QVIOverrideBackgroundPixelData {
 public:
  QVIOverrideBackgroundPixelData() = default;
  ~QVIOverrideBackgroundPixelData();
  QVIOverrideBackgroundPixelData(const QVIOverrideBackgroundPixelData &) = delete;
  QVIOverrideBackgroundPixelData &operator=(const QVIOverrideBackgroundPixelData &) = delete;

 protected:
  QVIPixel *backgroundPixel_ = nullptr;
  QVIPixel *noDataPixel_ = nullptr;
};

class QVIOverridePixelPropsData {
 public:
  QVIOverridePixelPropsData() = default;
  ~QVIOverridePixelPropsData();
  QVIOverridePixelPropsData(const QVIOverridePixelPropsData &) = delete;
  QVIOverridePixelPropsData &operator=(const QVIOverridePixelPropsData &) = delete;

  // Holds a copy of the description and resets the dynamic range to its natural range.
  QVStatusCode setPixelProps(const QVIPixel &pixel);
  QVStatusCode resetDynamicRange();

 protected:
  QVStatusCode storeDynamicRange(const QVIPixel &minimum, const QVIPixel &maximum);
  QVStatusCode storeBitsPerSample(uint8_t bits);
  QVIPixel *pixelProps_ = nullptr;
  QVIPixel *minDynamicRange_ = nullptr;
  QVIPixel *maxDynamicRange_ = nullptr;
};

class QVIOverrideDimensionsData {
 public:
  QVStatusCode setDimensions(uint32_t width, uint32_t height) {
    width_ = width;
    height_ = height;
    return QV_STATUS_SUCCESS;
  }

 protected:
  uint32_t width_ = 0;
  uint32_t height_ = 0;
};

// Replaces *held by a copy of value (null clears); the old object goes only once the copy exists.
QVStatusCode replacePixel(QVIPixel *&held, const QVIPixel *value);

}  // namespace Quovane
