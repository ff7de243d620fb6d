/*
 * Presents many georeferenced tiles as one image. Initialization opens each tile once, keeps its
 * size and position in a record and its ground rectangle in an R-tree, and from their sum derives
 * the mosaic's resolution, extent and magnification range. Afterwards openTile creates stages on
 * demand and wraps them so that they answer in mosaic coordinates. A strip is decoded by searching
 * the tree, filling the background and merging the tiles found in ascending index. The methods
 * share hits_, a scratch list rewritten by each search, and remainingStrips_, which holds -1 for
 * an idle tile and otherwise the strips its read still has to deliver.
 */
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

// What the mosaic must remember of a tile after the stage that reported it has been released.
// Resolutions keep their sign, which tells the direction of the axis.
struct QVIMosaicFilter::TileRecord {
  uint32_t width = 0;
  uint32_t height = 0;
  double minMagnification = 1.0;
  double maxMagnification = 1.0;
  double x = 0.0, y = 0.0, xRes = 1.0, yRes = -1.0;
};

int32_t QVIMosaicFilter::ListImageStagesInSceneCallback::hit(int32_t id, const QVIRTreeRect &,
                                                             const QVIRTreeRect *clipped) {
  // A tile that merely touches the scene along an edge or at a corner has a clipped rectangle of
  // zero width or height and is not a hit, so neighbours of a strip are not opened for nothing.
  if (clipped && clipped->xmax - clipped->xmin > 0.0 && clipped->ymax - clipped->ymin > 0.0) hits_.push_back(id);
  return 0;
}

QVIMosaicFilter *QVIMosaicFilter::create() { return new (std::nothrow) QVIMosaicFilter(); }

// Runs the full initialization on a throwaway mosaic, so the answer follows the same rules as a
// real one. It costs as much too: each tile's stage is created until one fails.
QVStatusCode QVIMosaicFilter::checkStages(QVIImageStageManager *manager, bool allowAnyScale, bool useFinestResolution) {
  QVIRef<QVIMosaicFilter> mosaic;
  mosaic.adopt(create());
  if (!mosaic) return QV_STATUS_OUT_OF_MEMORY;
  return mosaic->initialize(manager, nullptr, allowAnyScale, useFinestResolution);
}

QVIMosaicFilter::~QVIMosaicFilter() {
  delete rtree_;
  delete fillBuffer_;
  delete defaultBackground_;
  // Tile images hold references to their stages; both go with the vectors.
}

// Mosaic pixels per tile pixel: a tile of resolution 2 in a mosaic of resolution 1 gives 2. Valid
// only once placeMosaic has set the mosaic's coordinates. The ratio is positive because
// matchFurtherTile refuses tiles whose signs differ.
double QVIMosaicFilter::tileXScale(uint32_t index) { return records_[index].xRes / getGeoCoord()->getXRes(); }
double QVIMosaicFilter::tileYScale(uint32_t index) { return records_[index].yRes / getGeoCoord()->getYRes(); }

QVStatusCode QVIMosaicFilter::initialize(QVIImageStageManager *manager, const QVIPixel *background, bool allowAnyScale,
                                         bool useFinestResolution) {
  manager_.set(manager);
  // At least one stage is required, since the later steps take signs and layout from tile 0.
  if (!manager || manager->getNumStages() == 0) return QV_STATUS_FILTER_INIT_FAILED;
  try {
    // The steps below grow vectors and strings, which may throw; the handlers turn that into a
    // status so that no such exception reaches the caller.
    return initializeTiles(background, allowAnyScale, useFinestResolution);
  } catch (const QVUtilException &e) {
    return e.getStatus();
  } catch (const std::bad_alloc &) {
    return QV_STATUS_OUT_OF_MEMORY;
  }
}

namespace {

bool isFiniteNonZero(double v) { return std::isfinite(v) && v != 0.0; }

// Every band of a copy of the layout holds the given sample's value.
QVIPixel pixelOfSample(const QVIPixel &layout, const QVISample &sample) {
  QVIPixel pixel(layout);
  for (uint16_t b = 0; b < pixel.getNumBands(); ++b) pixel.setSampleValueBytes(b, sample.getValueAddr());
  return pixel;
}

}  // namespace

// What the tiles add up to while they are read.
struct QVIMosaicFilter::TileSummary {
  // Holds copies, not pointers, because each tile's stage is gone before the summary is used.
  std::string names;
  // Stays 0.0 when no tile reports an input size, and then no size is written to the metadata.
  double inputSizes = 0.0;
  bool selective = true;
  bool sizeKnown = true;
  int64_t totalSize = 0;
  // Absolute values; placeMosaic puts back the sign of tile 0.
  double xRes = 0.0, yRes = 0.0;
  QVISample minSample, maxSample;
  bool hasWkt = false;
  std::string wkt;
};

// The order is fixed: placeMosaic needs the tree filled by readTile, checkTileScales needs the
// coordinates set by placeMosaic, and the dynamic range needs the pixel layout taken from the
// first tile.
QVStatusCode QVIMosaicFilter::initializeTiles(const QVIPixel *background, bool allowAnyScale,
                                              bool useFinestResolution) {
  const uint32_t count = manager_->getNumStages();
  rtree_ = new (std::nothrow) QVIRTree();
  if (!rtree_) return QV_STATUS_OUT_OF_MEMORY;
  // Sized before the loop because readTile writes its record by index and uses the size to tell
  // the last tile.
  records_.assign(count, TileRecord());

  QVStatusCode status;
  TileSummary summary;
  for (uint32_t i = 0; i < count; ++i)
    if ((status = readTile(i, background, useFinestResolution, summary)) != QV_STATUS_SUCCESS) return status;
  totalFileSize_ = summary.sizeKnown ? summary.totalSize : -1;
  setSelective(summary.selective);
  {
    QVIMetadataWriteAccessor writer(*getMetadata());
    if (!summary.names.empty()) writer.setInputName(summary.names.c_str());
    if (summary.inputSizes != 0.0) writer.setInputFileSize(summary.inputSizes);
  }

  if ((status = placeMosaic(summary)) != QV_STATUS_SUCCESS ||
      (status = checkTileScales(allowAnyScale, useFinestResolution)) != QV_STATUS_SUCCESS)
    return status;
  // The range is gathered from band 0 of each tile and then spread over all bands of the mosaic.
  const QVIPixel minimum = pixelOfSample(*getPixelProps(), summary.minSample);
  const QVIPixel maximum = pixelOfSample(*getPixelProps(), summary.maxSample);
  if ((status = setDynamicRange(minimum, maximum)) != QV_STATUS_SUCCESS) return status;

  // Every tile starts closed and idle; openTile fills these slots when a scene first needs them.
  tileStages_.assign(count, QVIRef<QVIImageStage>());
  tileImages_.assign(count, QVIRef<QVIEmbeddedImage>());
  remainingStrips_.assign(count, -1);
  hits_.reserve(count);
  fillBuffer_ = new (std::nothrow) QVIFillBuffer(*getPixelProps());
  return fillBuffer_ ? QV_STATUS_SUCCESS : QV_STATUS_OUT_OF_MEMORY;
}

// The stage made here serves only to read the tile's properties and is released on return;
// decoding gets a fresh one from openTile.
QVStatusCode QVIMosaicFilter::readTile(uint32_t index, const QVIPixel *background, bool useFinestResolution,
                                       TileSummary &summary) {
  QVStatusCode status;
  QVIImageStage *created = nullptr;
  if ((status = manager_->createStage(index, created)) != QV_STATUS_SUCCESS) return status;
  if (!created) return QV_STATUS_FILTER_INIT_FAILED;
  QVIRef<QVIImageStage> stage;
  // Takes over the reference that createStage handed out, so each early return below releases the
  // stage.
  stage.adopt(created);

  const QVIGeoCoord *geo = stage->getGeoCoord();
  if (!stage->getPixelProps() || !stage->getMinDynamicRange() || !stage->getMaxDynamicRange())
    return QV_STATUS_FILTER_INIT_FAILED;
  // Resolutions and origins come from the file: a zero or non-finite one would be divided by, or
  // place the tile nowhere.
  if (!geo || !isFiniteNonZero(geo->getXRes()) || !std::isfinite(geo->getX())) return QV_STATUS_MOSAIC_X_RES_MISMATCH;
  if (!isFiniteNonZero(geo->getYRes()) || !std::isfinite(geo->getY())) return QV_STATUS_MOSAIC_Y_RES_MISMATCH;
  TileRecord &record = records_[index];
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
  // Once one tile reports a negative size the flag stays false, whatever later tiles report.
  summary.sizeKnown = summary.sizeKnown && fileSize >= 0;
  summary.totalSize += fileSize >= 0 ? fileSize : 0;
  summary.selective = summary.selective && stage->isSelective();
  if (QVIMetadataDatabase *metadata = stage->getMetadata()) {
    QVIMetadataReadAccessor reader(*metadata);
    const char *name = nullptr;
    if (reader.getInputName(name) == QV_STATUS_SUCCESS && name) {
      summary.names += name;
      // The separator follows each name except that of the last tile, giving "a, b, c" for three
      // named tiles.
      if (index + 1 < records_.size()) summary.names += ", ";
    }
    double inputSize;
    if (reader.getInputFileSize(inputSize) == QV_STATUS_SUCCESS) summary.inputSizes += inputSize;
  }

  // Tile 0 sets the pixel layout and the other tiles are compared with it, so tiles have to be
  // read in index order.
  status =
      index == 0 ? adoptFirstTile(*stage, background, summary) : matchFurtherTile(*stage, useFinestResolution, summary);
  if (status != QV_STATUS_SUCCESS) return status;
  // The whole tile at magnification 1, turned into ground coordinates. The index is stored as the
  // id, which is what a search later puts into hits_.
  const QVIRTreeRect rect = sceneToGeoRect(QVIScene(0, 0, record.width, record.height, 1.0), *geo);
  return rtree_->insert(rect, int32_t(index));
}

QVStatusCode QVIMosaicFilter::adoptFirstTile(QVIImageStage &stage, const QVIPixel *background, TileSummary &summary) {
  QVStatusCode status;
  if ((status = setMetadata(stage.getMetadata())) != QV_STATUS_SUCCESS ||
      (status = setPixelProps(*stage.getPixelProps())) != QV_STATUS_SUCCESS)
    return status;
  // Kept for the life of the mosaic, as openTile also falls back on it for tiles without a no-data
  // pixel.
  defaultBackground_ = createDefaultBackgroundPixel();
  if (!defaultBackground_) return QV_STATUS_OUT_OF_MEMORY;
  // The caller's background wins over the tile's own, and the default applies when neither exists.
  const QVIPixel *chosen =
      background ? background : (stage.getBackgroundPixel() ? stage.getBackgroundPixel() : defaultBackground_);
  if ((status = setBackgroundPixel(chosen)) != QV_STATUS_SUCCESS ||
      (status = setNoDataPixel(stage.getNoDataPixel())) != QV_STATUS_SUCCESS)
    return status;
  const QVIGeoCoord *geo = stage.getGeoCoord();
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

QVStatusCode QVIMosaicFilter::matchFurtherTile(QVIImageStage &stage, bool useFinestResolution, TileSummary &summary) {
  QVStatusCode status;
  if ((status = getPixelProps()->checkCompatibility(*stage.getPixelProps())) != QV_STATUS_SUCCESS) return status;
  const QVIGeoCoord *geo = stage.getGeoCoord();
  // Tiles whose axes run in opposite directions cannot share one pixel grid, so the sign has to
  // match that of tile 0 even when any scale is allowed.
  if (std::signbit(geo->getXRes()) != std::signbit(records_[0].xRes)) return QV_STATUS_MOSAIC_X_RES_MISMATCH;
  if (std::signbit(geo->getYRes()) != std::signbit(records_[0].yRes)) return QV_STATUS_MOSAIC_Y_RES_MISMATCH;
  // Tiles of resolution 2 and 0.5 give a mosaic of 0.5. Without this option the resolution of tile
  // 0 stands.
  if (useFinestResolution) {
    summary.xRes = std::fmin(summary.xRes, std::fabs(geo->getXRes()));
    summary.yRes = std::fmin(summary.yRes, std::fabs(geo->getYRes()));
  }
  summary.minSample.updateMin(*stage.getMinDynamicRange()->getSample(0));
  summary.maxSample.updateMax(*stage.getMaxDynamicRange()->getSample(0));
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMosaicFilter::placeMosaic(const TileSummary &summary) {
  // Pixel 0 lies at the left edge for a positive x resolution and at the right edge for a negative
  // one; likewise at the top for a negative y resolution.
  const QVIRTreeRect bounds = rtree_->getBounds();
  const double signedXRes = std::signbit(records_[0].xRes) ? -summary.xRes : summary.xRes;
  const double signedYRes = std::signbit(records_[0].yRes) ? -summary.yRes : summary.yRes;
  const QVIGeoCoord geo(signedXRes > 0 ? bounds.xmin : bounds.xmax, signedYRes < 0 ? bounds.ymax : bounds.ymin,
                        signedXRes, signedYRes, 0.0, 0.0, summary.hasWkt ? summary.wkt.c_str() : nullptr);
  QVStatusCode status;
  if ((status = setGeoCoord(geo)) != QV_STATUS_SUCCESS) return status;
  // Rounds to the nearest whole pixel: an extent of 1000.4 at resolution 2 is 500.2 pixels and
  // becomes 500.
  const double width = std::floor((bounds.xmax - bounds.xmin) / summary.xRes + 0.5);
  const double height = std::floor((bounds.ymax - bounds.ymin) / summary.yRes + 0.5);
  // Written as negated range tests so that a NaN fails as well. The limit also keeps the casts
  // below within range.
  if (!(width >= 0.0 && width <= double(INT32_MAX)) || !(height >= 0.0 && height <= double(INT32_MAX)))
    return QV_STATUS_FILTER_INIT_FAILED;
  setDimensions(uint32_t(width), uint32_t(height));
  return QV_STATUS_SUCCESS;
}

// The two options choose the test: finest resolution alone asks for equal power-of-two scales, any
// scale alone for matching proportions, neither for a scale of 1, and both together for no scale
// test at all.
QVStatusCode QVIMosaicFilter::checkTileScales(bool allowAnyScale, bool useFinestResolution) {
  double minMagnification = 1.0, maxMagnification = 1.0;
  for (uint32_t i = 0; i < records_.size(); ++i) {
    const double xScale = tileXScale(i), yScale = tileYScale(i);
    if (useFinestResolution && !allowAnyScale) {
      if (!QVIUtils::isPowerOfTwoMag(xScale)) return QV_STATUS_MOSAIC_X_RES_NOT_POWER_OF_TWO;
      if (!QVIUtils::isPowerOfTwoMag(yScale)) return QV_STATUS_MOSAIC_Y_RES_NOT_POWER_OF_TWO;
      if (xScale != yScale) return QV_STATUS_MOSAIC_X_RES_MISMATCH;
    } else if (!useFinestResolution && allowAnyScale) {
      const double w = records_[i].width, h = records_[i].height;
      // The two scales may differ by less than one pixel over the tile. With scales of 1.0005 and
      // 1, a width of 1000 is off by 0.5 and passes, while a width of 4000 is off by 2 and fails.
      if (!(std::fabs(w * xScale / yScale - w) < 1.0)) return QV_STATUS_MOSAIC_X_RES_MISMATCH;
      if (!(std::fabs(h * yScale / xScale - h) < 1.0)) return QV_STATUS_MOSAIC_Y_RES_MISMATCH;
    } else if (!useFinestResolution && !allowAnyScale) {
      if (!(std::fabs(xScale - 1.0) <= 1e-9)) return QV_STATUS_MOSAIC_X_RES_MISMATCH;
      if (!(std::fabs(yScale - 1.0) <= 1e-9)) return QV_STATUS_MOSAIC_Y_RES_MISMATCH;
    }
    // The geometric mean stands for both axes. The range starts at 1 to 1 and only widens: with a
    // mean of 2, a tile maximum of 4 raises the upper end to 8 and a tile minimum of 0.125 lowers
    // the lower end to 0.0625.
    const double m = std::sqrt(xScale * yScale);
    maxMagnification = std::fmax(maxMagnification, records_[i].maxMagnification * m);
    minMagnification = std::fmin(minMagnification, records_[i].minMagnification / m);
  }
  setMagnificationRange(minMagnification, maxMagnification);
  return QV_STATUS_SUCCESS;
}

// Hands out borrowed pointers that the vectors keep alive; they end when checkTile, releaseIfRead
// or setTileDelegate resets the slot. Stage and image are cached separately, so an image can be
// rebuilt on a stage that is still open.
QVStatusCode QVIMosaicFilter::openTile(uint32_t index, QVIEmbeddedImage *&image, QVIImageStage *&stage) {
  QVStatusCode status;
  if (!tileStages_[index]) {
    QVIImageStage *created = nullptr;
    if ((status = manager_->createStage(index, created)) != QV_STATUS_SUCCESS) return status;
    if (!created) return QV_STATUS_FILTER_INIT_FAILED;
    tileStages_[index].adopt(created);
  }
  if (!tileImages_[index]) {
    // The holder carries the head of the tile's chain: first the bare stage, then the scaling
    // filter if one is needed, then whatever the delegate leaves in it.
    QVIRef<QVIImageStage> holder(tileStages_[index].get());
    const double xScale = tileXScale(index), yScale = tileYScale(index);
    const TileRecord &record = records_[index];
    // Even an unscaled tile needs the filter when its magnification range differs from the
    // mosaic's, since it will be asked for scenes anywhere in the mosaic's range.
    if (xScale != 1.0 || yScale != 1.0 || record.minMagnification != getMinMagnification() ||
        record.maxMagnification != getMaxMagnification()) {
      QVIRef<QVIMultiResFilter> filter;
      filter.adopt(QVIMultiResFilter::create());
      if (!filter) return QV_STATUS_OUT_OF_MEMORY;
      filter->setScale(xScale, yScale);
      if ((status = filter->initialize(holder.get(), 1.0, getMinMagnification(), getMaxMagnification())) !=
          QV_STATUS_SUCCESS)
        return status;
      holder.set(filter.get());
    }
    if (tileDelegate_ && (status = tileDelegate_->prepareTile(index, holder)) != QV_STATUS_SUCCESS) return status;
    if (!holder) return QV_STATUS_FILTER_INIT_FAILED;
    QVIRef<QVIEmbeddedImage> embedded;
    embedded.adopt(QVIEmbeddedImage::create());
    if (!embedded) return QV_STATUS_OUT_OF_MEMORY;
    const QVIGeoCoord *geo = getGeoCoord();
    const QVIPixel *noData = holder->getNoDataPixel() ? holder->getNoDataPixel() : defaultBackground_;
    // The offset is the tile's origin in mosaic pixels. A tile at x 600 in a mosaic at x 100 with
    // resolution 2 starts at column 250; y 900 against 1000 with resolution -2 gives row 50.
    if ((status = embedded->setFillBuffer(fillBuffer_)) != QV_STATUS_SUCCESS ||
        (status = embedded->initialize(holder.get(), getWidth(), getHeight(), (record.x - geo->getX()) / geo->getXRes(),
                                       (record.y - geo->getY()) / geo->getYRes(), nullptr, noData)) !=
            QV_STATUS_SUCCESS)
      return status;
    // decodeNextStrip has already filled the strip, and it may hold pixels of earlier tiles that a
    // second fill would wipe out.
    embedded->setBackgroundFill(false);
    // Stored only when fully set up, so after a failure the slot is empty and the next call builds
    // the image again.
    tileImages_[index] = embedded;
    remainingStrips_[index] = -1;
  }
  image = tileImages_[index].get();
  stage = tileStages_[index].get();
  return QV_STATUS_SUCCESS;
}

// Moves a tile on according to its strip count: at 0 the read is ended, below 0 the tile is closed
// if idle tiles are to be released, and above 0 nothing happens because the read is still running.
QVStatusCode QVIMosaicFilter::checkTile(uint32_t index) {
  if (!tileImages_[index] && !tileStages_[index]) return QV_STATUS_SUCCESS;
  if (remainingStrips_[index] == 0 && tileImages_[index]) return tileImages_[index]->endRead();
  if (remainingStrips_[index] < 0 && releaseIdleTiles_) {
    tileImages_[index].reset();
    tileStages_[index].reset();
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMosaicFilter::releaseIfRead(uint32_t index) {
  // A count of 1 means the strip just delivered was the last, since decodeNextStrip lowers the
  // counts only after all tiles are drawn.
  if (!releaseIdleTiles_ || remainingStrips_[index] != 1) return QV_STATUS_SUCCESS;
  // Idle from the end of this strip on, as the tile check would find it at the next.
  remainingStrips_[index] = -1;
  const QVStatusCode status = tileImages_[index]->endRead();
  tileImages_[index].reset();
  tileStages_[index].reset();
  return status;
}

// Overwrites hits_, so a caller that may trigger another search while looping must copy the list
// first. Sorting fixes the merge order, which the tree's own order does not promise.
QVStatusCode QVIMosaicFilter::findTiles(const QVIScene &scene, bool sorted) {
  hits_.clear();
  ListImageStagesInSceneCallback collector(hits_);
  const QVStatusCode status = QVStatusCode(rtree_->search(sceneToGeoRect(scene, *getGeoCoord()), collector));
  if (sorted) std::sort(hits_.begin(), hits_.end());
  return status;
}

// Images were built with the former delegate's changes and are dropped; the stages stay open, and
// the next openTile passes them to the new delegate.
QVStatusCode QVIMosaicFilter::setTileDelegate(QVIMosaicTileDelegate *delegate) {
  tileDelegate_ = delegate;
  for (size_t i = 0; i < tileImages_.size(); ++i) {
    tileImages_[i].reset();
    remainingStrips_[i] = -1;
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMosaicFilter::getSizeAtMagnification(double magnification, int32_t &width, int32_t &height) {
  return QVIUtils::getDimsAtMag(getWidth(), getHeight(), magnification, width, height);
}

int64_t QVIMosaicFilter::estimateSceneCost(const QVIScene &scene) {
  const int64_t bytes = getPixelProps() ? getPixelProps()->getNumBytes() : 0;
  // Size of the output in units of 1024 bytes: 3 bytes a pixel for 1000 columns and 1024 rows
  // gives 3000. The product is taken in 64 bits from the first factor on.
  const int64_t own = bytes * scene.getNumCols() * scene.getNumRows() / 1024;
  if (findTiles(scene, false) != QV_STATUS_SUCCESS) return own;
  const std::vector<int32_t> hits = hits_;
  int64_t sum = 0;
  for (int32_t index : hits) {
    QVIEmbeddedImage *image;
    QVIImageStage *stage;
    // A tile that cannot be opened adds nothing.
    if (openTile(uint32_t(index), image, stage) != QV_STATUS_SUCCESS) continue;
    sum += image->estimateSceneCost(scene);
    checkTile(uint32_t(index));
  }
  // The tiles' sum counts only when it is below the mosaic's own figure, so a scene that meets no
  // tile costs 0.
  return own < sum ? own : sum;
}

// Returns false for an unknown index, a tile that cannot be opened or a scene that misses it, and
// leaves tileScene untouched in each case.
bool QVIMosaicFilter::mapSceneToTile(uint32_t index, const QVIScene &scene, QVIScene &tileScene) {
  QVIEmbeddedImage *image;
  QVIImageStage *stage;
  if (index >= records_.size() || openTile(index, image, stage) != QV_STATUS_SUCCESS) return false;
  QVIScene reader, source;
  const bool mapped = image->mapSceneToReader(scene, reader) && image->mapSceneToSource(scene, source);
  if (mapped) {
    const double m = scene.getMag();
    // Adds the tile's offset to the rounded position within it: offset 250 and source column 12.6
    // give column 263.
    tileScene = QVIScene(image->getXOffsetAtMag(m) + std::floor(source.getCol() + 0.5),
                         image->getYOffsetAtMag(m) + std::floor(source.getRow() + 0.5), source.getNumCols(),
                         source.getNumRows(), m);
  }
  checkTile(index);
  return mapped;
}

QVStatusCode QVIMosaicFilter::visitTilesInScene(const QVIScene &scene, QVIMosaicTileVisitor &visitor) {
  QVStatusCode status = findTiles(scene, false);
  if (status != QV_STATUS_SUCCESS) return status;
  // Works on a copy because the visitor may call back into the mosaic and start a search that
  // rewrites hits_.
  const std::vector<int32_t> hits = hits_;
  for (int32_t index : hits) {
    QVIEmbeddedImage *image;
    QVIImageStage *stage;
    if ((status = openTile(uint32_t(index), image, stage)) != QV_STATUS_SUCCESS ||
        (status = visitor.visitTile(scene, uint32_t(index), image, stage)) != QV_STATUS_SUCCESS ||
        (status = checkTile(uint32_t(index))) != QV_STATUS_SUCCESS)
      return status;
  }
  return QV_STATUS_SUCCESS;
}

// Background goes in first and the tiles are merged over it in ascending index, so the order of
// the tiles decides where they overlap.
QVStatusCode QVIMosaicFilter::decodeNextStrip(QVIRasterBuffer &buffer, const QVIScene &stripScene) {
  QVStatusCode status;
  if ((status = findTiles(stripScene, true)) != QV_STATUS_SUCCESS ||
      (status = fillWithBackground(stripScene, buffer)) != QV_STATUS_SUCCESS)
    return status;
  // Walks hits_ itself, so nothing called from this loop may start another search.
  for (int32_t hit : hits_) {
    const uint32_t index = uint32_t(hit);
    QVIEmbeddedImage *image;
    QVIImageStage *stage;
    if ((status = openTile(index, image, stage)) != QV_STATUS_SUCCESS) return status;
    // The tile's read began at an earlier strip, so it just delivers its next one.
    if (remainingStrips_[index] > 0) {
      if ((status = image->readNextStrip(buffer, stripScene)) != QV_STATUS_SUCCESS ||
          (status = releaseIfRead(index)) != QV_STATUS_SUCCESS)
        return status;
      continue;
    }
    if ((status = image->setStripHeight(getStripHeight())) != QV_STATUS_SUCCESS) return status;
    image->setMergeMethod(fillMethod_);
    // Mapped from the whole scene being read, not from this strip, because the read started below
    // has to last to the tile's final row.
    QVIScene source;
    if (!image->mapSceneToSource(getCurrentScene(), source) || source.getNumCols() < 1 || source.getNumRows() < 1)
      continue;
    const double m = stripScene.getMag();
    const double top = std::floor(stripScene.getRow() + 0.5);
    // One past the tile's last row in the scene. For a strip at row 512, a tile offset of 600 and
    // a last source row of 299, the end is 900 and the read covers 388 rows. Starting at the
    // strip's own top keeps the tile's strips in step with the mosaic's.
    const double end = image->getYOffsetAtMag(m) + source.getLowerRightRowInt() + 1;
    if (!(top < end)) continue;
    const QVIScene read(std::floor(stripScene.getCol() + 0.5), top, stripScene.getNumCols(), end - top, m);
    if (read.getNumRows() < 1) continue;
    if ((status = image->beginRead(read)) != QV_STATUS_SUCCESS) return status;
    remainingStrips_[index] = image->getNumStrips();
    if ((status = image->readNextStrip(buffer, stripScene)) != QV_STATUS_SUCCESS ||
        (status = releaseIfRead(index)) != QV_STATUS_SUCCESS)
      return status;
  }
  // Runs over all tiles, not just the hits, so that a tile which has dropped out of the search
  // still counts down, has its read ended at 0 and can be closed one strip later.
  for (uint32_t i = 0; i < remainingStrips_.size(); ++i) {
    if (remainingStrips_[i] >= 0) --remainingStrips_[i];
    if ((status = checkTile(i)) != QV_STATUS_SUCCESS) return status;
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMosaicFilter::endDecode() {
  for (uint32_t i = 0; i < remainingStrips_.size(); ++i) {
    // Only reads stopped part way are left to end: a count of 0 was already ended by checkTile,
    // and a negative one has no read.
    if (!tileImages_[i] || remainingStrips_[i] <= 0) continue;
    // Cleared before the call, so a failing endRead is not repeated by a second endDecode.
    remainingStrips_[i] = 0;
    QVStatusCode status = tileImages_[i]->endRead();
    if (status != QV_STATUS_SUCCESS) return status;
  }
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
