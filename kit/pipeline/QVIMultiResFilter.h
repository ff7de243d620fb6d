// Presents a source stage scaled by a factor in x and in y, readable at any magnification of a widened
// range: scenes are mapped onto the source at the magnification it delivers best, read there, and
// resampled (nearest neighbour) into the caller's strips, or passed straight through when the mapping
// is an identity in whole pixels.
#pragma once

#include "QVIImageFilter.h"
#include "QVIOverrides.h"

namespace Quovane {

class QVIResampler;
struct QVISceneBuffer;

class QVIMultiResFilter
    : public QVIOverrideDimensions<QVIOverrideGeoCoord<QVIOverrideMagnification<QVIImageFilter>>> {
public:
    enum Mode { MODE_RESAMPLE = 1, MODE_PASS_THROUGH = 2, MODE_ROW_BY_ROW = 3, MODE_ONE_STRIP = 4 };

    // Null when it cannot be allocated.
    static QVIMultiResFilter* create();

    // Set before initialize; a scale of 0 takes initialize's scale.
    void setScale(double xScale, double yScale);
    // 50203 for a scale that is not a positive finite number or gives a size beyond 32 bits, or when no
    // resampler exists for the source's data type.
    QVStatusCode initialize(QVIImageStage* source, double scale, double minMagnification, double maxMagnification);
    QVStatusCode initialize(QVIImageStage* source);
    QVStatusCode initialize(QVIImageStage* source, int32_t level);

    double getXScale() const { return m_xScale; }
    double getYScale() const { return m_yScale; }
    int32_t getMode() const { return m_mode; }

    QVStatusCode getSizeAtMagnification(double magnification, int32_t& width, int32_t& height) override;
    int64_t estimateSceneCost(const QVIScene& scene) override;
    bool mapSceneToReader(const QVIScene& scene, QVIScene& readerScene) override;
    QVStatusCode beginDecode(const QVIScene& scene) override;
    QVStatusCode decodeNextStrip(QVIRasterBuffer& buffer, const QVIScene& stripScene) override;
    QVStatusCode endDecode() override;

protected:
    QVIMultiResFilter() = default;
    ~QVIMultiResFilter() override;

private:
    bool mapScene(const QVIScene& scene, int32_t& mode, double& qx, double& qy, QVIScene& mapped);
    void deleteBuffers();
    // Reads the source's next strip into the buffer (created to fit when null).
    QVStatusCode readSourceStrip(QVISceneBuffer*& target);
    QVStatusCode decodeResampled(QVIRasterBuffer& buffer, uint32_t cols, uint32_t rows);
    QVStatusCode decodeRowByRow(QVIRasterBuffer& buffer, uint32_t cols, uint32_t rows);

    double m_xScale = 0.0;
    double m_yScale = 0.0;
    int32_t m_mode = 0;
    double m_qx = 0.0;
    double m_qy = 0.0;
    QVIScene m_mapped;
    double m_sourceRow = 0.0;
    int32_t m_sourceStrips = 0;
    int32_t m_ownStrips = 0;
    QVISceneBuffer* m_a = nullptr;
    QVISceneBuffer* m_b = nullptr;
    QVIResampler* m_resampler = nullptr;
};

}  // namespace Quovane
