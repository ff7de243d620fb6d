// One link of a decode pipeline: an image that delivers any scene of itself, strip by strip, into a
// caller's raster buffer. Implementers decode (beginDecode, decodeNextStrip, endDecode); this class
// checks scenes, cuts them into strips and reports progress.
#pragma once

#include "QVIImage.h"
#include "QVIScene.h"

namespace Quovane {

class QVIInterruptDelegate;
class QVIMaskSource;
class QVIProgressDelegate;
class QVIRasterBuffer;

class QVIImageStage : public QVIImage {
 public:
  ~QVIImageStage() override = default;

  virtual bool isSelective() = 0;
  // Every stage of this system answers null.
  virtual QVIMaskSource *getMaskSource() = 0;
  virtual void setProgressDelegate(QVIProgressDelegate *delegate) = 0;
  virtual QVIProgressDelegate *getProgressDelegate() = 0;
  virtual void setInterruptDelegate(QVIInterruptDelegate *delegate) = 0;
  virtual QVIInterruptDelegate *getInterruptDelegate() = 0;

  virtual QVStatusCode beginRead(const QVIScene &scene);
  virtual QVStatusCode readNextStrip(QVIRasterBuffer &buffer, const QVIScene &stripScene);
  virtual QVStatusCode endRead();

  virtual uint32_t getStripHeight() = 0;
  virtual QVStatusCode setStripHeight(uint32_t rows) = 0;
  // Kilobytes of decoded data the scene needs.
  virtual int64_t estimateSceneCost(const QVIScene &scene) = 0;
  // The scene that the reader at the bottom of the chain decodes for this one.
  virtual bool mapSceneToReader(const QVIScene &scene, QVIScene &readerScene) = 0;
  virtual QVStatusCode setBackgroundPixel(const QVIPixel *pixel) = 0;
  virtual QVStatusCode setNoDataPixel(const QVIPixel *pixel) = 0;
  virtual QVStatusCode setGeoCoord(const QVIGeoCoord &geoCoord) = 0;
  virtual QVStatusCode setDynamicRange(const QVIPixel &minimum, const QVIPixel &maximum) = 0;
  virtual QVStatusCode setBitsPerSample(uint8_t bits) = 0;
  virtual QVStatusCode setPixelLookupTable(const QVIPixelLookupTable *table) = 0;
  virtual QVStatusCode setMetadata(const QVIMetadataDatabase *database) = 0;

  virtual QVStatusCode beginDecode(const QVIScene &scene) = 0;
  virtual QVStatusCode decodeNextStrip(QVIRasterBuffer &buffer, const QVIScene &stripScene) = 0;
  virtual QVStatusCode endDecode() = 0;

  // Reads the whole scene into the buffer's window, strip by strip. A strip window that cannot be
  // allocated throws QVUtilException with QV_STATUS_OUT_OF_MEMORY, for the caller's guard.
  QVStatusCode readScene(const QVIScene &scene, QVIRasterBuffer &buffer);
  // The current read: its strip count, its scene and the scene of one of its strips.
  int32_t getNumStrips() const { return reading_ ? numStrips_ : 0; }
  const QVIScene &getCurrentScene() const { return readScene_; }
  QVIScene getStripScene(int32_t index) const;
  // Fills the buffer window's first whole rows and columns of the scene with the background pixel;
  // nothing (and QV_STATUS_SUCCESS) without one.
  QVStatusCode fillWithBackground(const QVIScene &scene, QVIRasterBuffer &buffer);

 private:
  // The interrupt delegate's answer, then the progress report.
  QVStatusCode reportProgress(float fraction);

  bool reading_ = false;
  QVIScene readScene_;
  uint32_t readStripHeight_ = 0;
  int32_t numStrips_ = 0;
};

}  // namespace Quovane
