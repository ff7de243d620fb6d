// Override mix-ins: each stores one property group in the stage itself (see QVIOverrideData.h) and
// answers the matching virtual operations from it; stacked over QVIImageStage they describe a whole
// image, stacked over QVIImageFilter they override part of what the source says.
#pragma once

#include "QVIImageStage.h"
#include "QVIOverrideData.h"

namespace Quovane {

template <class B>
struct QVIOverrideMetadata : B, QVIOverrideMetadataData {
    QVIMetadataDatabase* getMetadata() override { return m_metadata; }
    // Empties an existing database and merges the given one into it; the first call creates it.
    QVStatusCode setMetadata(const QVIMetadataDatabase* database) override { return storeMetadata(database); }
};

template <class B>
struct QVIOverridePixelLookupTables : B, QVIOverridePixelLookupTablesData {
    const QVIPixelLookupTable* getPixelLookupTable() override { return m_lookupTable; }
    QVStatusCode setPixelLookupTable(const QVIPixelLookupTable* table) override { return storeLookupTable(table); }
};

template <class B>
struct QVIOverrideDelegates : B, QVIOverrideDelegatesData {
    void setProgressDelegate(QVIProgressDelegate* delegate) override { m_progressDelegate = delegate; }
    QVIProgressDelegate* getProgressDelegate() override { return m_progressDelegate; }
    void setInterruptDelegate(QVIInterruptDelegate* delegate) override { m_interruptDelegate = delegate; }
    QVIInterruptDelegate* getInterruptDelegate() override { return m_interruptDelegate; }
};

template <class B>
struct QVIOverrideStripHeight : B, QVIOverrideStripHeightData {
    uint32_t getStripHeight() override { return m_stripHeight; }
    QVStatusCode setStripHeight(uint32_t rows) override
    {
        m_stripHeight = rows;
        return QV_STATUS_SUCCESS;
    }
};

template <class B>
struct QVIOverrideIsSelective : B, QVIOverrideIsSelectiveData {
    bool isSelective() override { return m_selective; }
};

template <class B>
struct QVIOverrideMagnification : B, QVIOverrideMagnificationData {
    double getMinMagnification() override { return m_minMagnification; }
    double getMaxMagnification() override { return m_maxMagnification; }
};

template <class B>
struct QVIOverrideGeoCoord : B, QVIOverrideGeoCoordData {
    const QVIGeoCoord* getGeoCoord() override { return m_geoCoord; }
    bool isDefaultGeoCoord() override { return m_defaultGeoCoord; }
    QVStatusCode setGeoCoord(const QVIGeoCoord& geoCoord) override { return storeGeoCoord(geoCoord, false); }
};

template <class B>
struct QVIOverrideBackgroundPixel : B, QVIOverrideBackgroundPixelData {
    const QVIPixel* getBackgroundPixel() override { return m_backgroundPixel; }
    const QVIPixel* getNoDataPixel() override { return m_noDataPixel; }
    QVStatusCode setBackgroundPixel(const QVIPixel* pixel) override { return replacePixel(m_backgroundPixel, pixel); }
    QVStatusCode setNoDataPixel(const QVIPixel* pixel) override { return replacePixel(m_noDataPixel, pixel); }
};

template <class B>
struct QVIOverridePixelProps : B, QVIOverridePixelPropsData {
    const QVIPixel* getPixelProps() override { return m_pixelProps; }
    const QVIPixel* getMinDynamicRange() override { return m_minDynamicRange; }
    const QVIPixel* getMaxDynamicRange() override { return m_maxDynamicRange; }
    QVStatusCode setDynamicRange(const QVIPixel& minimum, const QVIPixel& maximum) override
    {
        return storeDynamicRange(minimum, maximum);
    }
    QVStatusCode setBitsPerSample(uint8_t bits) override { return storeBitsPerSample(bits); }
};

template <class B>
struct QVIOverrideDimensions : B, QVIOverrideDimensionsData {
    uint32_t getWidth() override { return m_width; }
    uint32_t getHeight() override { return m_height; }
};

// All ten groups, for a stage that owns its whole description (readers, the mosaic).
template <class B>
using QVIOverrideAll = QVIOverrideDimensions<QVIOverridePixelProps<QVIOverrideBackgroundPixel<QVIOverrideGeoCoord<
    QVIOverrideMagnification<QVIOverrideIsSelective<QVIOverrideStripHeight<QVIOverrideDelegates<
        QVIOverridePixelLookupTables<QVIOverrideMetadata<B>>>>>>>>>>;

}  // namespace Quovane
