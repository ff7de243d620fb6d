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

class QVIMultiResFilter : public QVIOverrideDimensions<QVIOverrideGeoCoord<QVIOverrideMagnification<QVIImageFilter>>> {
 public:
  enum Mode { MODE_RESAMPLE = 1, MODE_PASS_THROUGH = 2, MODE_ROW_BY_ROW = 3, MODE_ONE_STRIP = 4 };

  // Null when it cannot be allocated.
  static QVIMultiResFilter *create();

  // Set before initialize; a scale of 0 takes initialize's scale.
  void setScale(double xScale, double yScale);
  // QV_STATUS_FILTER_INIT_FAILED for a scale that is not a positive finite number or gives a size beyond
  // 32 bits, or when no resampler exists for the source's data type.
  QVStatusCode initialize(QVIImageStage *source, double scale, double minMagnification, double maxMagnification);
  QVStatusCode initialize(QVIImageStage *source);
  QVStatusCode initialize(QVIImageStage *source, int32_t level);

  double getXScale() const { return xScale_; }
  double getYScale() const { return yScale_; }
  int32_t getMode() const { return mode_; }

  QVStatusCode getSizeAtMagnification(double magnification, int32_t &width, int32_t &height) override;
  int64_t estimateSceneCost(const QVIScene &scene) override;
  bool mapSceneToReader(const QVIScene &scene, QVIScene &readerScene) override;
  QVStatusCode beginDecode(const QVIScene &scene) override;
  QVStatusCode decodeNextStrip(QVIRasterBuffer &buffer, const QVIScene &stripScene) override;
  QVStatusCode endDecode() override;

 protected:
  QVIMultiResFilter() = default;
  ~QVIMultiResFilter() override;

 private:
  bool mapScene(const QVIScene &scene, int32_t &mode, double &qx, double &qy, QVIScene &mapped);
  void deleteBuffers();
  // Reads the source's next strip into the buffer (created to fit when null).
  QVStatusCode readSourceStrip(QVISceneBuffer *&target);
  QVStatusCode decodeResampled(QVIRasterBuffer &buffer, uint32_t cols, uint32_t rows);
  QVStatusCode decodeRowByRow(QVIRasterBuffer &buffer, uint32_t cols, uint32_t rows);

  double xScale_ = 0.0;
  double yScale_ = 0.0;
  int32_t mode_ = 0;
  double qx_ = 0.0;
  double qy_ = 0.0;
  QVIScene mapped_;
  double sourceRow_ = 0.0;
  int32_t sourceStrips_ = 0;
  int32_t ownStrips_ = 0;
  QVISceneBuffer *a_ = nullptr;
  QVISceneBuffer *b_ = nullptr;
  QVIResampler *resampler_ = nullptr;
};

}  // namespace Quovane
