// A stage that answers every question by asking the stage before it, so a filter overrides only what
// it changes. It holds a counted reference to that stage; decoding reads the previous stage.
#pragma once

#include "QVIImageStage.h"

namespace Quovane {

class QVIImageFilter : public QVIImageStage {
public:
    ~QVIImageFilter() override;

    // Holds a reference to the stage (null allowed); a stage held before is released.
    QVStatusCode initialize(QVIImageStage* previous);
    QVIImageStage* getPreviousStage() const { return m_previous; }
    void releasePreviousStage();

    uint32_t getWidth() override { return m_previous->getWidth(); }
    uint32_t getHeight() override { return m_previous->getHeight(); }
    QVStatusCode getSizeAtMagnification(double magnification, int32_t& width, int32_t& height) override
    {
        return m_previous->getSizeAtMagnification(magnification, width, height);
    }
    const QVIPixel* getPixelProps() override { return m_previous->getPixelProps(); }
    const QVIPixel* getBackgroundPixel() override { return m_previous->getBackgroundPixel(); }
    const QVIPixel* getNoDataPixel() override { return m_previous->getNoDataPixel(); }
    const QVIPixelLookupTable* getPixelLookupTable() override { return m_previous->getPixelLookupTable(); }
    const QVIPixel* getMinDynamicRange() override { return m_previous->getMinDynamicRange(); }
    const QVIPixel* getMaxDynamicRange() override { return m_previous->getMaxDynamicRange(); }
    const QVIGeoCoord* getGeoCoord() override { return m_previous->getGeoCoord(); }
    bool isDefaultGeoCoord() override { return m_previous->isDefaultGeoCoord(); }
    QVIMetadataDatabase* getMetadata() override { return m_previous->getMetadata(); }
    double getMinMagnification() override { return m_previous->getMinMagnification(); }
    double getMaxMagnification() override { return m_previous->getMaxMagnification(); }
    int64_t getFileSize() override { return m_previous->getFileSize(); }

    bool isSelective() override { return m_previous->isSelective(); }
    QVIMaskSource* getMaskSource() override { return m_previous->getMaskSource(); }
    void setProgressDelegate(QVIProgressDelegate* delegate) override { m_previous->setProgressDelegate(delegate); }
    QVIProgressDelegate* getProgressDelegate() override { return m_previous->getProgressDelegate(); }
    void setInterruptDelegate(QVIInterruptDelegate* delegate) override { m_previous->setInterruptDelegate(delegate); }
    QVIInterruptDelegate* getInterruptDelegate() override { return m_previous->getInterruptDelegate(); }

    uint32_t getStripHeight() override { return m_previous->getStripHeight(); }
    QVStatusCode setStripHeight(uint32_t rows) override { return m_previous->setStripHeight(rows); }
    int64_t estimateSceneCost(const QVIScene& scene) override { return m_previous->estimateSceneCost(scene); }
    bool mapSceneToReader(const QVIScene& scene, QVIScene& readerScene) override
    {
        return m_previous->mapSceneToReader(scene, readerScene);
    }
    QVStatusCode setBackgroundPixel(const QVIPixel* pixel) override { return m_previous->setBackgroundPixel(pixel); }
    QVStatusCode setNoDataPixel(const QVIPixel* pixel) override { return m_previous->setNoDataPixel(pixel); }
    QVStatusCode setGeoCoord(const QVIGeoCoord& geoCoord) override { return m_previous->setGeoCoord(geoCoord); }
    QVStatusCode setDynamicRange(const QVIPixel& minimum, const QVIPixel& maximum) override
    {
        return m_previous->setDynamicRange(minimum, maximum);
    }
    QVStatusCode setBitsPerSample(uint8_t bits) override { return m_previous->setBitsPerSample(bits); }
    QVStatusCode setPixelLookupTable(const QVIPixelLookupTable* table) override
    {
        return m_previous->setPixelLookupTable(table);
    }
    QVStatusCode setMetadata(const QVIMetadataDatabase* database) override { return m_previous->setMetadata(database); }

    QVStatusCode beginDecode(const QVIScene& scene) override { return m_previous->beginRead(scene); }
    QVStatusCode decodeNextStrip(QVIRasterBuffer& buffer, const QVIScene& stripScene) override
    {
        return m_previous->readNextStrip(buffer, stripScene);
    }
    QVStatusCode endDecode() override { return m_previous->endRead(); }

private:
    QVIImageStage* m_previous = nullptr;
};

}  // namespace Quovane
