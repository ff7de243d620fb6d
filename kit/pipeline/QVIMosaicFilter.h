// Presents the tiles of a file as one image stage: a common pixel grid, size, geo placement, pixel
// description, dynamic range and magnification range worked out from the tiles, whose geographic bounds
// an R-tree indexes. A strip is filled with the background and every tile it touches is merged into it;
// tiles are opened when a strip first needs them and, optionally, released when no strip needs them.
#pragma once

#include "QVIOverrides.h"
#include "QVIRTree.h"
#include "QVIRef.h"

#include <cstddef>
#include <vector>

namespace Quovane {

class QVIEmbeddedImage;
class QVIFillBuffer;
class QVIImageStageManager;
class QVIMosaicTileDelegate;
class QVIMosaicTileVisitor;

class QVIMosaicFilter : public QVIOverrideAll<QVIImageStage> {
 public:
  // Lists the tiles whose part of a searched rectangle has an area (edge contact is not enough).
  class ListImageStagesInSceneCallback : public QVIRTree::SearchBBoxCallback {
   public:
    explicit ListImageStagesInSceneCallback(std::vector<int32_t> &hits) : hits_(hits) {}
    int32_t hit(int32_t id, const QVIRTreeRect &rect, const QVIRTreeRect *clipped) override;
    size_t getCount() const { return hits_.size(); }

   private:
    std::vector<int32_t> &hits_;
  };

  // Null when it cannot be allocated.
  static QVIMosaicFilter *create();
  // Creates a mosaic, initialises it and gives back that status.
  static QVStatusCode checkStages(QVIImageStageManager *manager, bool allowAnyScale, bool useFinestResolution);

  QVStatusCode initialize(QVIImageStageManager *manager, const QVIPixel *background, bool allowAnyScale,
                          bool useFinestResolution);
  void setFillMethod(int32_t method) { fillMethod_ = method; }
  int32_t getFillMethod() const { return fillMethod_; }
  // Whether a tile goes, image and stage, as soon as a read has merged its last strip (on by default);
  // off, tiles stay open between reads.
  void setReleaseIdleTiles(bool release) { releaseIdleTiles_ = release; }
  bool getReleaseIdleTiles() const { return releaseIdleTiles_; }
  const QVIRTree *getRTree() const { return rtree_; }
  QVIImageStageManager *getStageManager() const { return manager_.get(); }
  // Releases every open tile image (tile stages stay open).
  QVStatusCode setTileDelegate(QVIMosaicTileDelegate *delegate);
  bool mapSceneToTile(uint32_t index, const QVIScene &scene, QVIScene &tileScene);
  QVStatusCode visitTilesInScene(const QVIScene &scene, QVIMosaicTileVisitor &visitor);

  QVStatusCode getSizeAtMagnification(double magnification, int32_t &width, int32_t &height) override;
  int64_t getFileSize() override { return totalFileSize_; }
  QVIMaskSource *getMaskSource() override { return nullptr; }
  int64_t estimateSceneCost(const QVIScene &scene) override;
  bool mapSceneToReader(const QVIScene &, QVIScene &) override { return false; }
  QVStatusCode beginDecode(const QVIScene &) override { return QV_STATUS_SUCCESS; }
  QVStatusCode decodeNextStrip(QVIRasterBuffer &buffer, const QVIScene &stripScene) override;
  QVStatusCode endDecode() override;

 protected:
  QVIMosaicFilter() = default;
  ~QVIMosaicFilter() override;

 private:
  struct TileRecord;
  struct TileSummary;

  // Reads every tile, then places the mosaic, checks the tiles' scales and prepares the tile cache.
  QVStatusCode initializeTiles(const QVIPixel *background, bool allowAnyScale, bool useFinestResolution);
  // Opens tile `index`, records its placement and adds it to the summary and the R-tree.
  QVStatusCode readTile(uint32_t index, const QVIPixel *background, bool useFinestResolution, TileSummary &summary);
  // The first tile gives the mosaic its metadata, pixel layout, background and resolution.
  QVStatusCode adoptFirstTile(QVIImageStage &stage, const QVIPixel *background, TileSummary &summary);
  // Every further tile must match the first one's pixel layout and resolution signs.
  QVStatusCode matchFurtherTile(QVIImageStage &stage, bool useFinestResolution, TileSummary &summary);
  // The mosaic's geo placement and size from the bounds of all tiles.
  QVStatusCode placeMosaic(const TileSummary &summary);
  // Each tile's scale against the mosaic as the two options allow it, and the magnification range.
  QVStatusCode checkTileScales(bool allowAnyScale, bool useFinestResolution);
  QVStatusCode openTile(uint32_t index, QVIEmbeddedImage *&image, QVIImageStage *&stage);
  QVStatusCode checkTile(uint32_t index);
  // After a tile's strip is merged: when that was the last strip of its read, and idle tiles are
  // released, the read ends and the tile goes at once, so that a strip that crosses many tiles holds one
  // open at a time, not all of them.
  QVStatusCode releaseIfRead(uint32_t index);
  // The tiles that a scene's geographic rectangle touches, in ascending index order.
  QVStatusCode findTiles(const QVIScene &scene, bool sorted);
  double tileXScale(uint32_t index);
  double tileYScale(uint32_t index);

  QVIRef<QVIImageStageManager> manager_;
  QVIRTree *rtree_ = nullptr;
  std::vector<TileRecord> records_;
  std::vector<QVIRef<QVIImageStage>> tileStages_;
  std::vector<QVIRef<QVIEmbeddedImage>> tileImages_;
  std::vector<int32_t> remainingStrips_;
  int32_t fillMethod_ = 0;
  bool releaseIdleTiles_ = true;
  QVIPixel *defaultBackground_ = nullptr;
  QVIFillBuffer *fillBuffer_ = nullptr;
  std::vector<int32_t> hits_;
  int64_t totalFileSize_ = 0;
  QVIMosaicTileDelegate *tileDelegate_ = nullptr;
};

}  // namespace Quovane
