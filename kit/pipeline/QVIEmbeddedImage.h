// Places a source image at a pixel offset on a larger canvas: reading the canvas yields the source's
// pixels where it lies, merged over what the strip already holds, and the background elsewhere.
// Precondition of a read: the caller's strips are this stage's own strips (the source's strip height).
#pragma once

#include "QVIImageFilter.h"
#include "QVIOverrides.h"

namespace Quovane {

class QVIFillBuffer;

class QVIEmbeddedImage : public QVIOverrideDimensions<QVIOverrideBackgroundPixel<QVIOverrideGeoCoord<QVIImageFilter>>> {
 public:
  // Null when it cannot be allocated.
  static QVIEmbeddedImage *create();

  QVStatusCode initialize(QVIImageStage *source, uint32_t canvasWidth, uint32_t canvasHeight, double xOffset,
                          double yOffset, const QVIPixel *background, const QVIPixel *noData);
  // A given buffer is shared, not owned; null makes (and owns) one unless one is owned already.
  QVStatusCode setFillBuffer(QVIFillBuffer *fillBuffer);
  void setBackgroundFill(bool fill) { backgroundFill_ = fill; }
  bool getBackgroundFill() const { return backgroundFill_; }
  void setMergeMethod(int32_t method) { mergeMethod_ = method; }
  int32_t getMergeMethod() const { return mergeMethod_; }
  double getXOffset() const { return xOffset_; }
  double getYOffset() const { return yOffset_; }
  // The whole-pixel offsets at a magnification: floor(offset x magnification + 0.5).
  double getXOffsetAtMag(double magnification) const;
  double getYOffsetAtMag(double magnification) const;
  // The part of the source a canvas scene covers, in source pixels; false when it does not touch it.
  bool mapSceneToSource(const QVIScene &scene, QVIScene &sourceScene);

  QVStatusCode getSizeAtMagnification(double magnification, int32_t &width, int32_t &height) override;
  int64_t estimateSceneCost(const QVIScene &scene) override;
  bool mapSceneToReader(const QVIScene &scene, QVIScene &readerScene) override;
  QVStatusCode beginDecode(const QVIScene &scene) override;
  QVStatusCode decodeNextStrip(QVIRasterBuffer &buffer, const QVIScene &stripScene) override;
  QVStatusCode endDecode() override;

 protected:
  QVIEmbeddedImage() = default;
  ~QVIEmbeddedImage() override;

 private:
  QVStatusCode endSourceRead();
  QVStatusCode readThroughFillBuffer(QVIRasterBuffer &window, const QVIScene &part);

  double xOffset_ = 0.0;
  double yOffset_ = 0.0;
  QVIScene requestedScene_;
  QVIScene sourceScene_;
  bool hasSource_ = false;
  bool sourceReading_ = false;
  int32_t firstStripCountdown_ = 0;
  int32_t lastStripCountdown_ = 0;
  QVIFillBuffer *fillBuffer_ = nullptr;
  bool ownsFillBuffer_ = false;
  bool backgroundFill_ = false;
  int32_t mergeMethod_ = 0;
};

}  // namespace Quovane
