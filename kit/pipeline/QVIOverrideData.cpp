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
T* copyOf(const T& value)
{
    try {
        return new (std::nothrow) T(value);
    } catch (const QVUtilException&) {
        return nullptr;
    }
}

template <class T>
QVStatusCode replaceObject(T*& held, const T* value)
{
    T* copy = nullptr;
    if (value && !(copy = copyOf(*value)))
        return QV_STATUS_OUT_OF_MEMORY;
    delete held;
    held = copy;
    return QV_STATUS_SUCCESS;
}

}  // namespace

QVStatusCode replacePixel(QVIPixel*& held, const QVIPixel* value) { return replaceObject(held, value); }

QVIOverrideMetadataData::~QVIOverrideMetadataData() { delete m_metadata; }

QVStatusCode QVIOverrideMetadataData::storeMetadata(const QVIMetadataDatabase* database)
{
    // Emptying the own database first and merging it into itself would lose everything.
    if (database == m_metadata && database)
        return QV_STATUS_SUCCESS;
    if (m_metadata) {
        m_metadata->removeAll();
        return database ? m_metadata->merge(*database) : QV_STATUS_SUCCESS;
    }
    try {
        m_metadata = database ? new (std::nothrow) QVIMetadataDatabase(*database)
                              : new (std::nothrow) QVIMetadataDatabase();
    } catch (const QVUtilException& e) {
        return e.getStatus();
    }
    return m_metadata ? QV_STATUS_SUCCESS : QV_STATUS_OUT_OF_MEMORY;
}

QVIOverridePixelLookupTablesData::~QVIOverridePixelLookupTablesData() { delete m_lookupTable; }

QVStatusCode QVIOverridePixelLookupTablesData::storeLookupTable(const QVIPixelLookupTable* table)
{
    return replaceObject(m_lookupTable, table);
}

QVIOverrideGeoCoordData::~QVIOverrideGeoCoordData() { delete m_geoCoord; }

QVStatusCode QVIOverrideGeoCoordData::storeGeoCoord(const QVIGeoCoord& geoCoord, bool isDefault)
{
    QVStatusCode status = replaceObject(m_geoCoord, &geoCoord);
    if (status != QV_STATUS_SUCCESS) {
        delete m_geoCoord;
        m_geoCoord = nullptr;
        return status;
    }
    m_defaultGeoCoord = isDefault;
    return QV_STATUS_SUCCESS;
}

QVStatusCode QVIOverrideGeoCoordData::setDefaultGeoCoord(QVIImage& image)
{
    // In double, so that a height of 0 gives -1 rather than a wrapped unsigned value.
    const QVIGeoCoord geo(0.0, double(image.getHeight()) - 1.0, 1.0, -1.0, 0.0, 0.0, nullptr);
    return storeGeoCoord(geo, true);
}

QVIOverrideBackgroundPixelData::~QVIOverrideBackgroundPixelData()
{
    delete m_backgroundPixel;
    delete m_noDataPixel;
}

QVIOverridePixelPropsData::~QVIOverridePixelPropsData()
{
    delete m_pixelProps;
    delete m_minDynamicRange;
    delete m_maxDynamicRange;
}

QVStatusCode QVIOverridePixelPropsData::setPixelProps(const QVIPixel& pixel)
{
    QVStatusCode status = replacePixel(m_pixelProps, &pixel);
    return status != QV_STATUS_SUCCESS ? status : resetDynamicRange();
}

QVStatusCode QVIOverridePixelPropsData::resetDynamicRange()
{
    if (!m_pixelProps)
        return QV_STATUS_SUCCESS;
    QVStatusCode status = storeDynamicRange(*m_pixelProps, *m_pixelProps);
    if (status == QV_STATUS_SUCCESS) {
        m_minDynamicRange->setSampleValuesToMin();
        m_maxDynamicRange->setSampleValuesToMax();
    }
    return status;
}

QVStatusCode QVIOverridePixelPropsData::storeDynamicRange(const QVIPixel& minimum, const QVIPixel& maximum)
{
    // Both copies first: either argument may be one of the pixels replaced here.
    QVIPixel* newMinimum = copyOf(minimum);
    QVIPixel* newMaximum = copyOf(maximum);
    if (!newMinimum || !newMaximum) {
        delete newMinimum;
        delete newMaximum;
        return QV_STATUS_OUT_OF_MEMORY;
    }
    delete m_minDynamicRange;
    delete m_maxDynamicRange;
    m_minDynamicRange = newMinimum;
    m_maxDynamicRange = newMaximum;
    return QV_STATUS_SUCCESS;
}

QVStatusCode QVIOverridePixelPropsData::storeBitsPerSample(uint8_t bits)
{
    if (bits == 0 || !m_pixelProps)
        return QV_STATUS_SUCCESS;
    for (uint16_t b = 0; b < m_pixelProps->getNumBands(); ++b)
        m_pixelProps->getSample(b)->setBitsPerSample(bits);
    return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
