#include "QVIMosaicFilter.h"

#include "QVIEmbeddedImage.h"
#include "QVIFillBuffer.h"
#include "QVIGeoCoord.h"
#include "QVIImageStageManager.h"
#include "QVIMetadataDatabase.h"
#include "QVIMetadataReadAccessor.h"
#include "QVIMetadataWriteAccessor.h"
#include "QVIMosaicTileDelegate.h"
#include "QVIMosaicTileVisitor.h"
#include "QVIMultiResFilter.h"
#include "QVIPixel.h"
#include "QVISceneGeoRect.h"
#include "QVIUtils.h"
#include "QVUtilException.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <string>

namespace Quovane {

struct QVIMosaicFilter::TileRecord {
    uint32_t width = 0;
    uint32_t height = 0;
    double minMagnification = 1.0;
    double maxMagnification = 1.0;
    double x = 0.0, y = 0.0, xRes = 1.0, yRes = -1.0;
};

int32_t QVIMosaicFilter::ListImageStagesInSceneCallback::hit(int32_t id, const QVIRTreeRect&,
                                                             const QVIRTreeRect* clipped)
{
    if (clipped && clipped->xmax - clipped->xmin > 0.0 && clipped->ymax - clipped->ymin > 0.0)
        m_hits.push_back(id);
    return 0;
}

QVIMosaicFilter* QVIMosaicFilter::create() { return new (std::nothrow) QVIMosaicFilter(); }

QVStatusCode QVIMosaicFilter::checkStages(QVIImageStageManager* manager, bool allowAnyScale, bool useFinestResolution)
{
    QVIRef<QVIMosaicFilter> mosaic;
    mosaic.adopt(create());
    if (!mosaic)
        return QV_STATUS_OUT_OF_MEMORY;
    return mosaic->initialize(manager, nullptr, allowAnyScale, useFinestResolution);
}

QVIMosaicFilter::~QVIMosaicFilter()
{
    delete m_rtree;
    delete m_fillBuffer;
    delete m_defaultBackground;
    // Tile images hold references to their stages; both go with the vectors.
}

double QVIMosaicFilter::tileXScale(uint32_t index) { return m_records[index].xRes / getGeoCoord()->getXRes(); }
double QVIMosaicFilter::tileYScale(uint32_t index) { return m_records[index].yRes / getGeoCoord()->getYRes(); }

QVStatusCode QVIMosaicFilter::initialize(QVIImageStageManager* manager, const QVIPixel* background,
                                         bool allowAnyScale, bool useFinestResolution)
{
    m_manager.set(manager);
    if (!manager || manager->getNumStages() == 0)
        return QV_STATUS_FILTER_INIT_FAILED;
    try {
        return initializeTiles(background, allowAnyScale, useFinestResolution);
    } catch (const QVUtilException& e) {
        return e.getStatus();
    } catch (const std::bad_alloc&) {
        return QV_STATUS_OUT_OF_MEMORY;
    }
}

namespace {

bool isFiniteNonZero(double v) { return std::isfinite(v) && v != 0.0; }

// Every band of a copy of the layout holds the given sample's value.
QVIPixel pixelOfSample(const QVIPixel& layout, const QVISample& sample)
{
    QVIPixel pixel(layout);
    for (uint16_t b = 0; b < pixel.getNumBands(); ++b)
        pixel.setSampleValueBytes(b, sample.getValueAddr());
    return pixel;
}

}  // namespace

// What the tiles add up to while they are read.
struct QVIMosaicFilter::TileSummary {
    std::string names;
    double inputSizes = 0.0;
    bool selective = true;
    bool sizeKnown = true;
    int64_t totalSize = 0;
    double xRes = 0.0, yRes = 0.0;
    QVISample minSample, maxSample;
    bool hasWkt = false;
    std::string wkt;
};

QVStatusCode QVIMosaicFilter::initializeTiles(const QVIPixel* background, bool allowAnyScale, bool useFinestResolution)
{
    const uint32_t count = m_manager->getNumStages();
    m_rtree = new (std::nothrow) QVIRTree();
    if (!m_rtree)
        return QV_STATUS_OUT_OF_MEMORY;
    m_records.assign(count, TileRecord());

    QVStatusCode status;
    TileSummary summary;
    for (uint32_t i = 0; i < count; ++i)
        if ((status = readTile(i, background, useFinestResolution, summary)) != QV_STATUS_SUCCESS)
            return status;
    m_totalFileSize = summary.sizeKnown ? summary.totalSize : -1;
    setSelective(summary.selective);
    {
        QVIMetadataWriteAccessor writer(*getMetadata());
        if (!summary.names.empty())
            writer.setInputName(summary.names.c_str());
        if (summary.inputSizes != 0.0)
            writer.setInputFileSize(summary.inputSizes);
    }

    if ((status = placeMosaic(summary)) != QV_STATUS_SUCCESS ||
        (status = checkTileScales(allowAnyScale, useFinestResolution)) != QV_STATUS_SUCCESS)
        return status;
    const QVIPixel minimum = pixelOfSample(*getPixelProps(), summary.minSample);
    const QVIPixel maximum = pixelOfSample(*getPixelProps(), summary.maxSample);
    if ((status = setDynamicRange(minimum, maximum)) != QV_STATUS_SUCCESS)
        return status;

    m_tileStages.assign(count, QVIRef<QVIImageStage>());
    m_tileImages.assign(count, QVIRef<QVIEmbeddedImage>());
    m_remainingStrips.assign(count, -1);
    m_hits.reserve(count);
    m_fillBuffer = new (std::nothrow) QVIFillBuffer(*getPixelProps());
    return m_fillBuffer ? QV_STATUS_SUCCESS : QV_STATUS_OUT_OF_MEMORY;
}

QVStatusCode QVIMosaicFilter::readTile(uint32_t index, const QVIPixel* background, bool useFinestResolution,
                                       TileSummary& summary)
{
    QVStatusCode status;
    QVIImageStage* created = nullptr;
    if ((status = m_manager->createStage(index, created)) != QV_STATUS_SUCCESS)
        return status;
    if (!created)
        return QV_STATUS_FILTER_INIT_FAILED;
    QVIRef<QVIImageStage> stage;
    stage.adopt(created);

    const QVIGeoCoord* geo = stage->getGeoCoord();
    if (!stage->getPixelProps() || !stage->getMinDynamicRange() || !stage->getMaxDynamicRange())
        return QV_STATUS_FILTER_INIT_FAILED;
    // Resolutions and origins come from the file: a zero or non-finite one would be divided by, or
    // place the tile nowhere.
    if (!geo || !isFiniteNonZero(geo->getXRes()) || !std::isfinite(geo->getX()))
        return QV_STATUS_MOSAIC_X_RES_MISMATCH;
    if (!isFiniteNonZero(geo->getYRes()) || !std::isfinite(geo->getY()))
        return QV_STATUS_MOSAIC_Y_RES_MISMATCH;
    TileRecord& record = m_records[index];
    record.width = stage->getWidth();
    record.height = stage->getHeight();
    record.minMagnification = stage->getMinMagnification();
    record.maxMagnification = stage->getMaxMagnification();
    record.x = geo->getX();
    record.y = geo->getY();
    record.xRes = geo->getXRes();
    record.yRes = geo->getYRes();

    // A tile of unknown size makes the whole size unknown rather than shrink the sum.
    const int64_t fileSize = stage->getFileSize();
    summary.sizeKnown = summary.sizeKnown && fileSize >= 0;
    summary.totalSize += fileSize >= 0 ? fileSize : 0;
    summary.selective = summary.selective && stage->isSelective();
    if (QVIMetadataDatabase* metadata = stage->getMetadata()) {
        QVIMetadataReadAccessor reader(*metadata);
        const char* name = nullptr;
        if (reader.getInputName(name) == QV_STATUS_SUCCESS && name) {
            summary.names += name;
            if (index + 1 < m_records.size())
                summary.names += ", ";
        }
        double inputSize;
        if (reader.getInputFileSize(inputSize) == QV_STATUS_SUCCESS)
            summary.inputSizes += inputSize;
    }

    status = index == 0 ? adoptFirstTile(*stage, background, summary)
                        : matchFurtherTile(*stage, useFinestResolution, summary);
    if (status != QV_STATUS_SUCCESS)
        return status;
    const QVIRTreeRect rect = sceneToGeoRect(QVIScene(0, 0, record.width, record.height, 1.0), *geo);
    return m_rtree->insert(rect, int32_t(index));
}

QVStatusCode QVIMosaicFilter::adoptFirstTile(QVIImageStage& stage, const QVIPixel* background, TileSummary& summary)
{
    QVStatusCode status;
    if ((status = setMetadata(stage.getMetadata())) != QV_STATUS_SUCCESS ||
        (status = setPixelProps(*stage.getPixelProps())) != QV_STATUS_SUCCESS)
        return status;
    m_defaultBackground = createDefaultBackgroundPixel();
    if (!m_defaultBackground)
        return QV_STATUS_OUT_OF_MEMORY;
    const QVIPixel* chosen = background ? background
                                        : (stage.getBackgroundPixel() ? stage.getBackgroundPixel() : m_defaultBackground);
    if ((status = setBackgroundPixel(chosen)) != QV_STATUS_SUCCESS ||
        (status = setNoDataPixel(stage.getNoDataPixel())) != QV_STATUS_SUCCESS)
        return status;
    const QVIGeoCoord* geo = stage.getGeoCoord();
    if (geo->getWKT()) {
        summary.wkt = geo->getWKT();
        summary.hasWkt = true;
    }
    summary.xRes = std::fabs(geo->getXRes());
    summary.yRes = std::fabs(geo->getYRes());
    summary.minSample = *stage.getMinDynamicRange()->getSample(0);
    summary.maxSample = *stage.getMaxDynamicRange()->getSample(0);
    return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMosaicFilter::matchFurtherTile(QVIImageStage& stage, bool useFinestResolution, TileSummary& summary)
{
    QVStatusCode status;
    if ((status = getPixelProps()->checkCompatibility(*stage.getPixelProps())) != QV_STATUS_SUCCESS)
        return status;
    const QVIGeoCoord* geo = stage.getGeoCoord();
    if (std::signbit(geo->getXRes()) != std::signbit(m_records[0].xRes))
        return QV_STATUS_MOSAIC_X_RES_MISMATCH;
    if (std::signbit(geo->getYRes()) != std::signbit(m_records[0].yRes))
        return QV_STATUS_MOSAIC_Y_RES_MISMATCH;
    if (useFinestResolution) {
        summary.xRes = std::fmin(summary.xRes, std::fabs(geo->getXRes()));
        summary.yRes = std::fmin(summary.yRes, std::fabs(geo->getYRes()));
    }
    summary.minSample.updateMin(*stage.getMinDynamicRange()->getSample(0));
    summary.maxSample.updateMax(*stage.getMaxDynamicRange()->getSample(0));
    return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMosaicFilter::placeMosaic(const TileSummary& summary)
{
    // Pixel 0 lies at the left edge for a positive x resolution and at the right edge for a negative
    // one; likewise at the top for a negative y resolution.
    const QVIRTreeRect bounds = m_rtree->getBounds();
    const double signedXRes = std::signbit(m_records[0].xRes) ? -summary.xRes : summary.xRes;
    const double signedYRes = std::signbit(m_records[0].yRes) ? -summary.yRes : summary.yRes;
    const QVIGeoCoord geo(signedXRes > 0 ? bounds.xmin : bounds.xmax, signedYRes < 0 ? bounds.ymax : bounds.ymin,
                          signedXRes, signedYRes, 0.0, 0.0, summary.hasWkt ? summary.wkt.c_str() : nullptr);
    QVStatusCode status;
    if ((status = setGeoCoord(geo)) != QV_STATUS_SUCCESS)
        return status;
    const double width = std::floor((bounds.xmax - bounds.xmin) / summary.xRes + 0.5);
    const double height = std::floor((bounds.ymax - bounds.ymin) / summary.yRes + 0.5);
    if (!(width >= 0.0 && width <= double(INT32_MAX)) || !(height >= 0.0 && height <= double(INT32_MAX)))
        return QV_STATUS_FILTER_INIT_FAILED;
    setDimensions(uint32_t(width), uint32_t(height));
    return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMosaicFilter::checkTileScales(bool allowAnyScale, bool useFinestResolution)
{
    double minMagnification = 1.0, maxMagnification = 1.0;
    for (uint32_t i = 0; i < m_records.size(); ++i) {
        const double xScale = tileXScale(i), yScale = tileYScale(i);
        if (useFinestResolution && !allowAnyScale) {
            if (!QVIUtils::isPowerOfTwoMag(xScale))
                return QV_STATUS_MOSAIC_X_RES_NOT_POWER_OF_TWO;
            if (!QVIUtils::isPowerOfTwoMag(yScale))
                return QV_STATUS_MOSAIC_Y_RES_NOT_POWER_OF_TWO;
            if (xScale != yScale)
                return QV_STATUS_MOSAIC_X_RES_MISMATCH;
        } else if (!useFinestResolution && allowAnyScale) {
            const double w = m_records[i].width, h = m_records[i].height;
            if (!(std::fabs(w * xScale / yScale - w) < 1.0))
                return QV_STATUS_MOSAIC_X_RES_MISMATCH;
            if (!(std::fabs(h * yScale / xScale - h) < 1.0))
                return QV_STATUS_MOSAIC_Y_RES_MISMATCH;
        } else if (!useFinestResolution && !allowAnyScale) {
            if (!(std::fabs(xScale - 1.0) <= 1e-9))
                return QV_STATUS_MOSAIC_X_RES_MISMATCH;
            if (!(std::fabs(yScale - 1.0) <= 1e-9))
                return QV_STATUS_MOSAIC_Y_RES_MISMATCH;
        }
        const double m = std::sqrt(xScale * yScale);
        maxMagnification = std::fmax(maxMagnification, m_records[i].maxMagnification * m);
        minMagnification = std::fmin(minMagnification, m_records[i].minMagnification / m);
    }
    setMagnificationRange(minMagnification, maxMagnification);
    return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMosaicFilter::openTile(uint32_t index, QVIEmbeddedImage*& image, QVIImageStage*& stage)
{
    QVStatusCode status;
    if (!m_tileStages[index]) {
        QVIImageStage* created = nullptr;
        if ((status = m_manager->createStage(index, created)) != QV_STATUS_SUCCESS)
            return status;
        if (!created)
            return QV_STATUS_FILTER_INIT_FAILED;
        m_tileStages[index].adopt(created);
    }
    if (!m_tileImages[index]) {
        QVIRef<QVIImageStage> holder(m_tileStages[index].get());
        const double xScale = tileXScale(index), yScale = tileYScale(index);
        const TileRecord& record = m_records[index];
        if (xScale != 1.0 || yScale != 1.0 || record.minMagnification != getMinMagnification() ||
            record.maxMagnification != getMaxMagnification()) {
            QVIRef<QVIMultiResFilter> filter;
            filter.adopt(QVIMultiResFilter::create());
            if (!filter)
                return QV_STATUS_OUT_OF_MEMORY;
            filter->setScale(xScale, yScale);
            if ((status = filter->initialize(holder.get(), 1.0, getMinMagnification(), getMaxMagnification())) !=
                QV_STATUS_SUCCESS)
                return status;
            holder.set(filter.get());
        }
        if (m_tileDelegate && (status = m_tileDelegate->prepareTile(index, holder)) != QV_STATUS_SUCCESS)
            return status;
        if (!holder)
            return QV_STATUS_FILTER_INIT_FAILED;
        QVIRef<QVIEmbeddedImage> embedded;
        embedded.adopt(QVIEmbeddedImage::create());
        if (!embedded)
            return QV_STATUS_OUT_OF_MEMORY;
        const QVIGeoCoord* geo = getGeoCoord();
        const QVIPixel* noData = holder->getNoDataPixel() ? holder->getNoDataPixel() : m_defaultBackground;
        if ((status = embedded->setFillBuffer(m_fillBuffer)) != QV_STATUS_SUCCESS ||
            (status = embedded->initialize(holder.get(), getWidth(), getHeight(),
                                           (record.x - geo->getX()) / geo->getXRes(),
                                           (record.y - geo->getY()) / geo->getYRes(), nullptr, noData)) !=
                QV_STATUS_SUCCESS)
            return status;
        embedded->setBackgroundFill(false);
        m_tileImages[index] = embedded;
        m_remainingStrips[index] = -1;
    }
    image = m_tileImages[index].get();
    stage = m_tileStages[index].get();
    return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMosaicFilter::checkTile(uint32_t index)
{
    if (!m_tileImages[index] && !m_tileStages[index])
        return QV_STATUS_SUCCESS;
    if (m_remainingStrips[index] == 0 && m_tileImages[index])
        return m_tileImages[index]->endRead();
    if (m_remainingStrips[index] < 0 && m_releaseIdleTiles) {
        m_tileImages[index].reset();
        m_tileStages[index].reset();
    }
    return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMosaicFilter::findTiles(const QVIScene& scene, bool sorted)
{
    m_hits.clear();
    ListImageStagesInSceneCallback collector(m_hits);
    const QVStatusCode status = QVStatusCode(m_rtree->search(sceneToGeoRect(scene, *getGeoCoord()), collector));
    if (sorted)
        std::sort(m_hits.begin(), m_hits.end());
    return status;
}

QVStatusCode QVIMosaicFilter::setTileDelegate(QVIMosaicTileDelegate* delegate)
{
    m_tileDelegate = delegate;
    for (size_t i = 0; i < m_tileImages.size(); ++i) {
        m_tileImages[i].reset();
        m_remainingStrips[i] = -1;
    }
    return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMosaicFilter::getSizeAtMagnification(double magnification, int32_t& width, int32_t& height)
{
    return QVIUtils::getDimsAtMag(getWidth(), getHeight(), magnification, width, height);
}

int64_t QVIMosaicFilter::estimateSceneCost(const QVIScene& scene)
{
    const int64_t bytes = getPixelProps() ? getPixelProps()->getNumBytes() : 0;
    const int64_t own = bytes * scene.getNumCols() * scene.getNumRows() / 1024;
    if (findTiles(scene, false) != QV_STATUS_SUCCESS)
        return own;
    const std::vector<int32_t> hits = m_hits;
    int64_t sum = 0;
    for (int32_t index : hits) {
        QVIEmbeddedImage* image;
        QVIImageStage* stage;
        // A tile that cannot be opened adds nothing.
        if (openTile(uint32_t(index), image, stage) != QV_STATUS_SUCCESS)
            continue;
        sum += image->estimateSceneCost(scene);
        checkTile(uint32_t(index));
    }
    return own < sum ? own : sum;
}

bool QVIMosaicFilter::mapSceneToTile(uint32_t index, const QVIScene& scene, QVIScene& tileScene)
{
    QVIEmbeddedImage* image;
    QVIImageStage* stage;
    if (index >= m_records.size() || openTile(index, image, stage) != QV_STATUS_SUCCESS)
        return false;
    QVIScene reader, source;
    const bool mapped = image->mapSceneToReader(scene, reader) && image->mapSceneToSource(scene, source);
    if (mapped) {
        const double m = scene.getMag();
        tileScene = QVIScene(image->getXOffsetAtMag(m) + std::floor(source.getCol() + 0.5),
                             image->getYOffsetAtMag(m) + std::floor(source.getRow() + 0.5), source.getNumCols(),
                             source.getNumRows(), m);
    }
    checkTile(index);
    return mapped;
}

QVStatusCode QVIMosaicFilter::visitTilesInScene(const QVIScene& scene, QVIMosaicTileVisitor& visitor)
{
    QVStatusCode status = findTiles(scene, false);
    if (status != QV_STATUS_SUCCESS)
        return status;
    const std::vector<int32_t> hits = m_hits;
    for (int32_t index : hits) {
        QVIEmbeddedImage* image;
        QVIImageStage* stage;
        if ((status = openTile(uint32_t(index), image, stage)) != QV_STATUS_SUCCESS ||
            (status = visitor.visitTile(scene, uint32_t(index), image, stage)) != QV_STATUS_SUCCESS ||
            (status = checkTile(uint32_t(index))) != QV_STATUS_SUCCESS)
            return status;
    }
    return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMosaicFilter::decodeNextStrip(QVIRasterBuffer& buffer, const QVIScene& stripScene)
{
    QVStatusCode status;
    if ((status = findTiles(stripScene, true)) != QV_STATUS_SUCCESS ||
        (status = fillWithBackground(stripScene, buffer)) != QV_STATUS_SUCCESS)
        return status;
    for (int32_t hit : m_hits) {
        const uint32_t index = uint32_t(hit);
        QVIEmbeddedImage* image;
        QVIImageStage* stage;
        if ((status = openTile(index, image, stage)) != QV_STATUS_SUCCESS)
            return status;
        if (m_remainingStrips[index] > 0) {
            if ((status = image->readNextStrip(buffer, stripScene)) != QV_STATUS_SUCCESS)
                return status;
            continue;
        }
        if ((status = image->setStripHeight(getStripHeight())) != QV_STATUS_SUCCESS)
            return status;
        image->setMergeMethod(m_fillMethod);
        QVIScene source;
        if (!image->mapSceneToSource(getCurrentScene(), source) || source.getNumCols() < 1 || source.getNumRows() < 1)
            continue;
        const double m = stripScene.getMag();
        const double top = std::floor(stripScene.getRow() + 0.5);
        const double end = image->getYOffsetAtMag(m) + source.getLowerRightRowInt() + 1;
        if (!(top < end))
            continue;
        const QVIScene read(std::floor(stripScene.getCol() + 0.5), top, stripScene.getNumCols(), end - top, m);
        if (read.getNumRows() < 1)
            continue;
        if ((status = image->beginRead(read)) != QV_STATUS_SUCCESS)
            return status;
        m_remainingStrips[index] = image->getNumStrips();
        if ((status = image->readNextStrip(buffer, stripScene)) != QV_STATUS_SUCCESS)
            return status;
    }
    for (uint32_t i = 0; i < m_remainingStrips.size(); ++i) {
        if (m_remainingStrips[i] >= 0)
            --m_remainingStrips[i];
        if ((status = checkTile(i)) != QV_STATUS_SUCCESS)
            return status;
    }
    return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMosaicFilter::endDecode()
{
    for (uint32_t i = 0; i < m_remainingStrips.size(); ++i) {
        if (!m_tileImages[i] || m_remainingStrips[i] <= 0)
            continue;
        m_remainingStrips[i] = 0;
        QVStatusCode status = m_tileImages[i]->endRead();
        if (status != QV_STATUS_SUCCESS)
            return status;
    }
    return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
