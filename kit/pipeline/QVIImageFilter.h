// A stage that answers every question by asking the stage before it, so a filter overrides only what
// it changes. It holds a counted reference to that stage; decoding reads the previous stage.
#pragma once

#include "QVIImageStage.h"

namespace Quovane {

// The forwarding methods use previous_ without a check, so a non-null stage must be set through
// initialize() before they are called, and they must not be called after releasePreviousStage().
// Setters are forwarded as well: they change the previous stage itself, which anyone else holding
// that stage will notice.
class QVIImageFilter : public QVIImageStage {
 public:
  // Gives up the counted reference, which may destroy the previous stage if this was the last one.
  ~QVIImageFilter() override;

  // Holds a reference to the stage (null allowed); a stage held before is released.
  QVStatusCode initialize(QVIImageStage *previous);
  // Borrowed: no reference is added for the caller, so the pointer is good while this filter or
  // someone else holds the stage.
  QVIImageStage *getPreviousStage() const { return previous_; }
  // Calling it again does nothing, because the pointer is cleared the first time.
  void releasePreviousStage();

  uint32_t getWidth() override { return previous_->getWidth(); }
  uint32_t getHeight() override { return previous_->getHeight(); }
  // The previous stage also judges whether the magnification is in range; a filter that changes
  // the size has to override this together with getWidth() and getHeight().
  QVStatusCode getSizeAtMagnification(double magnification, int32_t &width, int32_t &height) override {
    return previous_->getSizeAtMagnification(magnification, width, height);
  }
  const QVIPixel *getPixelProps() override { return previous_->getPixelProps(); }
  const QVIPixel *getBackgroundPixel() override { return previous_->getBackgroundPixel(); }
  const QVIPixel *getNoDataPixel() override { return previous_->getNoDataPixel(); }
  const QVIPixelLookupTable *getPixelLookupTable() override { return previous_->getPixelLookupTable(); }
  const QVIPixel *getMinDynamicRange() override { return previous_->getMinDynamicRange(); }
  const QVIPixel *getMaxDynamicRange() override { return previous_->getMaxDynamicRange(); }
  const QVIGeoCoord *getGeoCoord() override { return previous_->getGeoCoord(); }
  bool isDefaultGeoCoord() override { return previous_->isDefaultGeoCoord(); }
  QVIMetadataDatabase *getMetadata() override { return previous_->getMetadata(); }
  double getMinMagnification() override { return previous_->getMinMagnification(); }
  double getMaxMagnification() override { return previous_->getMaxMagnification(); }
  int64_t getFileSize() override { return previous_->getFileSize(); }

  bool isSelective() override { return previous_->isSelective(); }
  QVIMaskSource *getMaskSource() override { return previous_->getMaskSource(); }
  // Delegates are kept further down the chain, so stages that do not override these share one
  // delegate, and each stage's progress reports reach it.
  void setProgressDelegate(QVIProgressDelegate *delegate) override { previous_->setProgressDelegate(delegate); }
  QVIProgressDelegate *getProgressDelegate() override { return previous_->getProgressDelegate(); }
  void setInterruptDelegate(QVIInterruptDelegate *delegate) override { previous_->setInterruptDelegate(delegate); }
  QVIInterruptDelegate *getInterruptDelegate() override { return previous_->getInterruptDelegate(); }

  // With the strip height shared, this stage cuts a scene into the same strips as the previous
  // one, which lets strip scenes pass through unchanged.
  uint32_t getStripHeight() override { return previous_->getStripHeight(); }
  QVStatusCode setStripHeight(uint32_t rows) override { return previous_->setStripHeight(rows); }
  int64_t estimateSceneCost(const QVIScene &scene) override { return previous_->estimateSceneCost(scene); }
  // Recurses down the chain; a filter that moves or scales pixels must translate the scene before
  // passing it on.
  bool mapSceneToReader(const QVIScene &scene, QVIScene &readerScene) override {
    return previous_->mapSceneToReader(scene, readerScene);
  }
  QVStatusCode setBackgroundPixel(const QVIPixel *pixel) override { return previous_->setBackgroundPixel(pixel); }
  QVStatusCode setNoDataPixel(const QVIPixel *pixel) override { return previous_->setNoDataPixel(pixel); }
  QVStatusCode setGeoCoord(const QVIGeoCoord &geoCoord) override { return previous_->setGeoCoord(geoCoord); }
  QVStatusCode setDynamicRange(const QVIPixel &minimum, const QVIPixel &maximum) override {
    return previous_->setDynamicRange(minimum, maximum);
  }
  QVStatusCode setBitsPerSample(uint8_t bits) override { return previous_->setBitsPerSample(bits); }
  QVStatusCode setPixelLookupTable(const QVIPixelLookupTable *table) override {
    return previous_->setPixelLookupTable(table);
  }
  QVStatusCode setMetadata(const QVIMetadataDatabase *database) override { return previous_->setMetadata(database); }

  // Calls beginRead() rather than beginDecode(), so the previous stage checks the scene against
  // its own bounds and sets up its own strip state.
  QVStatusCode beginDecode(const QVIScene &scene) override { return previous_->beginRead(scene); }
  // The previous stage writes straight into the caller's buffer; a filter that alters pixels can
  // work on them after this call.
  QVStatusCode decodeNextStrip(QVIRasterBuffer &buffer, const QVIScene &stripScene) override {
    return previous_->readNextStrip(buffer, stripScene);
  }
  QVStatusCode endDecode() override { return previous_->endRead(); }

 private:
  // Counted reference, taken in initialize() and dropped in releasePreviousStage().
  QVIImageStage *previous_ = nullptr;
};

}  // namespace Quovane
