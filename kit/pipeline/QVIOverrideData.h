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
    QVIOverrideMetadataData(const QVIOverrideMetadataData&) = delete;
    QVIOverrideMetadataData& operator=(const QVIOverrideMetadataData&) = delete;

protected:
    QVStatusCode storeMetadata(const QVIMetadataDatabase* database);
    QVIMetadataDatabase* m_metadata = nullptr;
};

class QVIOverridePixelLookupTablesData {
public:
    QVIOverridePixelLookupTablesData() = default;
    ~QVIOverridePixelLookupTablesData();
    QVIOverridePixelLookupTablesData(const QVIOverridePixelLookupTablesData&) = delete;
    QVIOverridePixelLookupTablesData& operator=(const QVIOverridePixelLookupTablesData&) = delete;

protected:
    QVStatusCode storeLookupTable(const QVIPixelLookupTable* table);
    QVIPixelLookupTable* m_lookupTable = nullptr;
};

class QVIOverrideDelegatesData {
protected:
    QVIProgressDelegate* m_progressDelegate = nullptr;
    QVIInterruptDelegate* m_interruptDelegate = nullptr;
};

class QVIOverrideStripHeightData {
protected:
    uint32_t m_stripHeight = 16;
};

class QVIOverrideIsSelectiveData {
public:
    void setSelective(bool selective) { m_selective = selective; }

protected:
    bool m_selective = true;
};

class QVIOverrideMagnificationData {
public:
    QVStatusCode setMagnificationRange(double minimum, double maximum)
    {
        m_minMagnification = minimum;
        m_maxMagnification = maximum;
        return QV_STATUS_SUCCESS;
    }

protected:
    double m_minMagnification = 1.0;
    double m_maxMagnification = 1.0;
};

class QVIOverrideGeoCoordData {
public:
    QVIOverrideGeoCoordData() = default;
    ~QVIOverrideGeoCoordData();
    QVIOverrideGeoCoordData(const QVIOverrideGeoCoordData&) = delete;
    QVIOverrideGeoCoordData& operator=(const QVIOverrideGeoCoordData&) = delete;

    // Origin (0, height - 1), resolution (1, -1), no rotation, no WKT; marked as the default.
    QVStatusCode setDefaultGeoCoord(QVIImage& image);

protected:
    QVStatusCode storeGeoCoord(const QVIGeoCoord& geoCoord, bool isDefault);
    QVIGeoCoord* m_geoCoord = nullptr;
    bool m_defaultGeoCoord = false;
};

class QVIOverrideBackgroundPixelData {
public:
    QVIOverrideBackgroundPixelData() = default;
    ~QVIOverrideBackgroundPixelData();
    QVIOverrideBackgroundPixelData(const QVIOverrideBackgroundPixelData&) = delete;
    QVIOverrideBackgroundPixelData& operator=(const QVIOverrideBackgroundPixelData&) = delete;

protected:
    QVIPixel* m_backgroundPixel = nullptr;
    QVIPixel* m_noDataPixel = nullptr;
};

class QVIOverridePixelPropsData {
public:
    QVIOverridePixelPropsData() = default;
    ~QVIOverridePixelPropsData();
    QVIOverridePixelPropsData(const QVIOverridePixelPropsData&) = delete;
    QVIOverridePixelPropsData& operator=(const QVIOverridePixelPropsData&) = delete;

    // Holds a copy of the description and resets the dynamic range to its natural range.
    QVStatusCode setPixelProps(const QVIPixel& pixel);
    QVStatusCode resetDynamicRange();

protected:
    QVStatusCode storeDynamicRange(const QVIPixel& minimum, const QVIPixel& maximum);
    QVStatusCode storeBitsPerSample(uint8_t bits);
    QVIPixel* m_pixelProps = nullptr;
    QVIPixel* m_minDynamicRange = nullptr;
    QVIPixel* m_maxDynamicRange = nullptr;
};

class QVIOverrideDimensionsData {
public:
    QVStatusCode setDimensions(uint32_t width, uint32_t height)
    {
        m_width = width;
        m_height = height;
        return QV_STATUS_SUCCESS;
    }

protected:
    uint32_t m_width = 0;
    uint32_t m_height = 0;
};

// Replaces *held by a copy of value (null clears); the old object goes only once the copy exists.
QVStatusCode replacePixel(QVIPixel*& held, const QVIPixel* value);

}  // namespace Quovane
