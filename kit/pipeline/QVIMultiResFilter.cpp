#include "QVIMultiResFilter.h"

#include "QVIBoundScene.h"
#include "QVIGeoCoord.h"
#include "QVIPixel.h"
#include "QVIResampler.h"
#include "QVISceneBuffer.h"
#include "QVIUtils.h"
#include "QVUtilException.h"

#include <cmath>
#include <new>

namespace Quovane {

QVIMultiResFilter* QVIMultiResFilter::create() { return new (std::nothrow) QVIMultiResFilter(); }

QVIMultiResFilter::~QVIMultiResFilter()
{
    deleteBuffers();
    delete m_resampler;
}

void QVIMultiResFilter::deleteBuffers()
{
    delete m_a;
    delete m_b;
    m_a = m_b = nullptr;
}

void QVIMultiResFilter::setScale(double xScale, double yScale)
{
    m_xScale = xScale;
    m_yScale = yScale;
}

QVStatusCode QVIMultiResFilter::initialize(QVIImageStage* source, double scale, double minMagnification,
                                           double maxMagnification)
{
    QVStatusCode status = QVIImageFilter::initialize(source);
    if (status != QV_STATUS_SUCCESS)
        return status;
    if (m_xScale == 0.0 || m_yScale == 0.0)
        m_xScale = m_yScale = scale;
    // Scales come from file geometry; a zero, negative or non-finite one cannot place a pixel grid.
    const double width = std::ceil(source->getWidth() * m_xScale);
    const double height = std::ceil(source->getHeight() * m_yScale);
    if (!(m_xScale > 0.0) || !(m_yScale > 0.0) || !(width <= double(UINT32_MAX)) || !(height <= double(UINT32_MAX)))
        return QV_STATUS_FILTER_INIT_FAILED;
    setDimensions(uint32_t(width), uint32_t(height));

    if (const QVIGeoCoord* sourceGeo = source->getGeoCoord()) {
        try {
            QVIGeoCoord geo(*sourceGeo);
            geo.setXRes(geo.getXRes() / m_xScale);
            geo.setYRes(geo.getYRes() / m_yScale);
            geo.setXRot(geo.getXRot() / m_xScale);
            geo.setYRot(geo.getYRot() / m_yScale);
            if ((status = setGeoCoord(geo)) != QV_STATUS_SUCCESS)
                return status;
        } catch (const QVUtilException& e) {
            return e.getStatus();
        }
    }
    const double t = std::sqrt(m_xScale * m_yScale);
    setMagnificationRange(std::fmin(minMagnification, source->getMinMagnification() * t),
                          std::fmax(maxMagnification, source->getMaxMagnification() * t));
    delete m_resampler;
    m_resampler = QVIResampler::create(source->getDataType(), 1);
    return m_resampler ? QV_STATUS_SUCCESS : QV_STATUS_FILTER_INIT_FAILED;
}

QVStatusCode QVIMultiResFilter::initialize(QVIImageStage* source)
{
    const uint32_t smaller = source->getWidth() < source->getHeight() ? source->getWidth() : source->getHeight();
    if (smaller == 0)
        return QV_STATUS_FILTER_INIT_FAILED;
    return initialize(source, 1.0, std::exp2(std::floor(std::log2(32.0 / smaller))), 512.0);
}

QVStatusCode QVIMultiResFilter::initialize(QVIImageStage* source, int32_t level)
{
    const double s = QVIUtils::levelToMag(level);
    return initialize(source, s, source->getMinMagnification() * s, source->getMaxMagnification() * s);
}

QVStatusCode QVIMultiResFilter::getSizeAtMagnification(double magnification, int32_t& width, int32_t& height)
{
    return QVIUtils::getDimsAtMag(getWidth(), getHeight(), magnification, width, height);
}

bool QVIMultiResFilter::mapScene(const QVIScene& scene, int32_t& mode, double& qx, double& qy, QVIScene& mapped)
{
    QVIImageStage* source = getPreviousStage();
    const double m = scene.getMag();
    const double f = QVIUtils::snapMagToStage(m * std::sqrt(m_xScale * m_yScale), *source);
    qx = f / (m * m_xScale);
    qy = f / (m * m_yScale);
    const QVIScene unclipped(scene.getCol() * qx, scene.getRow() * qy, scene.getWidth() * qx,
                             scene.getHeight() * qy, f);
    QVIBoundScene bound(source, unclipped);
    const bool mappable = bound.clipToImage();
    mapped = bound.getScene();
    if (source->getMinMagnification() == source->getMaxMagnification() && qx * qy > 16.0 && source->isSelective()) {
        mode = MODE_ROW_BY_ROW;
    } else {
        // Pass-through hands the caller's windows to the source's strips, so the whole pixels of the two
        // scenes (and with them the strip counts) must be the same, not only nearly so.
        const bool identity = mapped == unclipped && mapped.getUpperLeftColInt() == scene.getUpperLeftColInt() &&
                              mapped.getUpperLeftRowInt() == scene.getUpperLeftRowInt() &&
                              mapped.getNumCols() == scene.getNumCols() && mapped.getNumRows() == scene.getNumRows();
        mode = identity ? MODE_PASS_THROUGH : MODE_RESAMPLE;
    }
    return mappable;
}

int64_t QVIMultiResFilter::estimateSceneCost(const QVIScene& scene)
{
    int32_t mode;
    double qx, qy;
    QVIScene mapped;
    return mapScene(scene, mode, qx, qy, mapped) ? getPreviousStage()->estimateSceneCost(mapped) : 0;
}

bool QVIMultiResFilter::mapSceneToReader(const QVIScene& scene, QVIScene& readerScene)
{
    int32_t mode;
    double qx, qy;
    QVIScene mapped;
    return mapScene(scene, mode, qx, qy, mapped) && QVIImageFilter::mapSceneToReader(mapped, readerScene);
}

QVStatusCode QVIMultiResFilter::readSourceStrip(QVISceneBuffer*& target)
{
    QVIImageStage* source = getPreviousStage();
    if (m_sourceStrips >= source->getNumStrips())
        return QV_STATUS_SCENE_MAPPING_FAILED;
    const QVIScene strip = source->getStripScene(m_sourceStrips++);
    const int32_t cols = strip.getNumCols(), rows = strip.getNumRows();
    if (cols <= 0 || rows <= 0)
        return QV_STATUS_BUFFER_WINDOW_FAILED;
    try {
        if (!target && !(target = new (std::nothrow) QVISceneBuffer(*getPixelProps(), uint32_t(cols), uint32_t(rows))))
            return QV_STATUS_OUT_OF_MEMORY;
        target->scene = strip;
        QVIRasterBuffer window(target->buffer, 0, 0, uint32_t(cols), uint32_t(rows));
        return source->readNextStrip(window, strip);
    } catch (const QVUtilException& e) {
        return e.getStatus();
    }
}

QVStatusCode QVIMultiResFilter::beginDecode(const QVIScene& scene)
{
    if (!mapScene(scene, m_mode, m_qx, m_qy, m_mapped))
        return QV_STATUS_SCENE_MAPPING_FAILED;
    m_sourceRow = m_mapped.getRow();
    deleteBuffers();
    m_sourceStrips = m_ownStrips = 0;
    QVIImageStage* source = getPreviousStage();
    switch (m_mode) {
    case MODE_PASS_THROUGH:
        return source->beginRead(m_mapped);
    case MODE_ROW_BY_ROW: {
        const QVIScene row = m_resampler->sourceSceneFor(
            *source, QVIScene(m_mapped.getCol(), m_sourceRow, m_mapped.getWidth(), 1.0, m_mapped.getMag()));
        const int32_t cols = row.getNumCols();
        const int32_t rows = m_resampler->getRowsAfter() - m_resampler->getRowsBefore() + 2;
        if (cols <= 0)
            return QV_STATUS_SCENE_MAPPING_FAILED;
        try {
            m_a = new (std::nothrow) QVISceneBuffer(*getPixelProps(), uint32_t(cols), uint32_t(rows));
        } catch (const QVUtilException& e) {
            return e.getStatus();
        }
        return m_a ? QV_STATUS_SUCCESS : QV_STATUS_OUT_OF_MEMORY;
    }
    default: {
        QVStatusCode status = source->beginRead(m_resampler->sourceSceneFor(*source, m_mapped));
        if (status != QV_STATUS_SUCCESS || (status = readSourceStrip(m_a)) != QV_STATUS_SUCCESS)
            return status;
        if (source->getNumStrips() == 1) {
            m_mode = MODE_ONE_STRIP;
            return QV_STATUS_SUCCESS;
        }
        return readSourceStrip(m_b);
    }
    }
}

QVStatusCode QVIMultiResFilter::decodeRowByRow(QVIRasterBuffer& buffer, uint32_t cols, uint32_t rows)
{
    QVIImageStage* source = getPreviousStage();
    for (uint32_t i = 0; i < rows; ++i) {
        m_a->scene = m_resampler->sourceSceneFor(
            *source, QVIScene(m_mapped.getCol(), m_sourceRow, m_mapped.getWidth(), 1.0, m_mapped.getMag()));
        QVStatusCode status = source->readScene(m_a->scene, m_a->buffer);
        if (status != QV_STATUS_SUCCESS)
            return status;
        const QVIIntRect from{0, 0, m_a->scene.getNumCols() - 1, m_a->scene.getNumRows() - 1};
        m_resampler->resampleOneBuffer(buffer, QVIIntRect{0, int32_t(i), int32_t(cols) - 1, int32_t(i)}, m_a->buffer,
                                       from, float(m_mapped.getCol() - m_a->scene.getUpperLeftColInt()),
                                       float(m_sourceRow - m_a->scene.getUpperLeftRowInt()), float(m_qx), float(m_qy));
        m_sourceRow += m_qy;
    }
    return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMultiResFilter::decodeResampled(QVIRasterBuffer& buffer, uint32_t cols, uint32_t rows)
{
    QVIImageStage* source = getPreviousStage();
    const int32_t before = m_resampler->getRowsBefore(), after = m_resampler->getRowsAfter();
    const uint32_t sourceStripHeight = source->getStripHeight();
    uint32_t done = 0;
    while (done < rows) {
        const bool bIsLast = m_sourceStrips >= source->getNumStrips();
        const bool isLast = m_ownStrips >= getNumStrips();
        const int32_t aRows = m_a->scene.getNumRows(), bRows = m_b->scene.getNumRows();
        double usableBottom = double(m_b->scene.getUpperLeftRowInt()) + bRows;
        if (uint32_t(bRows) == sourceStripHeight && !bIsLast)
            usableBottom -= after;
        int64_t last = int64_t(done) + int64_t(std::ceil((usableBottom - m_sourceRow) / m_qy)) - 1;
        if (last >= int64_t(rows) || (isLast && bIsLast))
            last = int64_t(rows) - 1;
        if (last < int64_t(done)) {
            // No row can come from the strips held: move on to the next source strip, or, past the
            // source's last strip, produce the rest (the kernel repeats the last source row).
            if (bIsLast)
                last = int64_t(rows) - 1;
        }
        const bool produces = last >= int64_t(done);
        if (produces) {
            const QVIIntRect to{0, int32_t(done), int32_t(cols) - 1, int32_t(last)};
            const QVIIntRect from{0, 0, m_a->scene.getNumCols() - 1, aRows - 1 + bRows};
            m_resampler->resampleTwoBuffers(buffer, to, m_a->buffer, m_b->buffer, from,
                                            float(m_mapped.getCol() - m_a->scene.getUpperLeftColInt()),
                                            float(m_sourceRow - m_a->scene.getUpperLeftRowInt()), float(m_qx),
                                            float(m_qy));
            m_sourceRow += double(last - int64_t(done) + 1) * m_qy;
            done = uint32_t(last + 1);
        }
        if (m_sourceRow > double(m_b->scene.getUpperLeftRowInt()) + before && !bIsLast) {
            QVISceneBuffer* swap = m_a;
            m_a = m_b;
            m_b = swap;
            QVStatusCode status = readSourceStrip(m_b);
            if (status != QV_STATUS_SUCCESS)
                return status;
        } else if (!produces) {
            // Neither a row nor a new strip: the strips cannot serve this scene.
            return QV_STATUS_SCENE_MAPPING_FAILED;
        }
    }
    return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMultiResFilter::decodeNextStrip(QVIRasterBuffer& buffer, const QVIScene& stripScene)
{
    ++m_ownStrips;
    QVIImageStage* source = getPreviousStage();
    const uint32_t cols = uint32_t(stripScene.getNumCols()) < buffer.getNumCols() ? uint32_t(stripScene.getNumCols())
                                                                                 : buffer.getNumCols();
    const uint32_t rows = uint32_t(stripScene.getNumRows()) < buffer.getNumRows() ? uint32_t(stripScene.getNumRows())
                                                                                 : buffer.getNumRows();
    switch (m_mode) {
    case MODE_PASS_THROUGH: {
        if (m_sourceStrips >= source->getNumStrips())
            return QV_STATUS_SCENE_MAPPING_FAILED;
        return source->readNextStrip(buffer, source->getStripScene(m_sourceStrips++));
    }
    case MODE_ONE_STRIP: {
        const QVIIntRect from{0, 0, m_a->scene.getNumCols() - 1, m_a->scene.getNumRows() - 1};
        m_resampler->resampleOneBuffer(buffer, QVIIntRect{0, 0, int32_t(cols) - 1, int32_t(rows) - 1}, m_a->buffer,
                                       from, float(m_mapped.getCol() - m_a->scene.getUpperLeftColInt()),
                                       float(m_sourceRow - m_a->scene.getUpperLeftRowInt()), float(m_qx), float(m_qy));
        m_sourceRow += rows * m_qy;
        return QV_STATUS_SUCCESS;
    }
    case MODE_ROW_BY_ROW:
        return decodeRowByRow(buffer, cols, rows);
    default:
        return decodeResampled(buffer, cols, rows);
    }
}

QVStatusCode QVIMultiResFilter::endDecode()
{
    deleteBuffers();
    return m_mode == MODE_ROW_BY_ROW ? QV_STATUS_SUCCESS : getPreviousStage()->endRead();
}

}  // namespace Quovane
