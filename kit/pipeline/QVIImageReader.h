// Common base of the format readers at the bottom of a pipeline: a stage that owns its whole description
// (all override groups), with the size, cost and mapping answers every reader shares, and two ways to fill
// the description: from another image or from the standard items of a metadata database.
#pragma once

#include "QVIOverrides.h"

namespace Quovane {

class QVIMetadataWriteAccessor;

class QVIImageReader : public QVIOverrideAll<QVIImageStage> {
 public:
  // QV_STATUS_OUT_OF_RANGE outside the magnification range (or when a size leaves the 32-bit range).
  QVStatusCode getSizeAtMagnification(double magnification, int32_t &width, int32_t &height) override;
  QVIMaskSource *getMaskSource() override { return nullptr; }
  int64_t estimateSceneCost(const QVIScene &scene) override;
  bool mapSceneToReader(const QVIScene &scene, QVIScene &readerScene) override;

  // Copies every property of the image (null: only an empty metadata database).
  QVStatusCode initFromImage(QVIImage *image);
  // Fills the description from the standard items of the database, then removes those items from the
  // reader's own metadata, so that the description lives once, in the override data.
  QVStatusCode initFromMetadata(const QVIMetadataDatabase &database, QVIPixel &pixel, bool usePixelProps, bool readGeo);
  // The inverse: writes an image's description through the accessor.
  static QVStatusCode writeImageMetadata(QVIMetadataWriteAccessor &accessor, QVIImage &image);
};

}  // namespace Quovane
