/*
 * Opens a MrSID file or stream and presents its images as one image stage. The manager is created
 * and initialized first; buildPipeline then takes its single image directly or joins several
 * through a mosaic filter, and sets this reader up as a filter over the result. Level counts and
 * full-size ability are gathered from the image records at that point, and the getters just return
 * them. Initialization and decoding pass their status through MrSIDLastError::told.
 */
#include "MrSIDImageReader.h"

#include <algorithm>
#include <memory>
#include <new>

#include "MrSIDImageStageManager.h"
#include "MrSIDLastError.h"
#include "QVFilePath.h"
#include "QVGuarded.h"
#include "QVIGeoCoord.h"
#include "QVIMosaicFilter.h"
#include "QVIOStreamUtils.h"
#include "mg2/MG2ImageReader.h"
#include "mg3/MG3SingleImageReader.h"

namespace Quovane {

namespace {

// Tiles of a container mosaic may differ in scale, and the mosaic takes the finest one.
constexpr bool kAllowAnyScale = true;
constexpr bool kFinestResolution = true;
// Each tile pixel is merged over the background wherever the tile covers the strip.
constexpr int32_t kFillMethod = 1;

}  // namespace

// Null when the reader cannot be allocated.
MrSIDImageReader *MrSIDImageReader::create() { return new (std::nothrow) MrSIDImageReader; }

// The order matters: this filter lets go of its previous stage before that stage is freed, and the
// manager goes last because the mosaic was given a pointer to it and the single stage was created
// by it.
MrSIDImageReader::~MrSIDImageReader() {
  releasePreviousStage();
  mosaic_.reset();
  single_.reset();
  manager_.reset();
}

MrSIDImageStageManager *MrSIDImageReader::newManager() const { return MrSIDImageStageManager::create(); }

QVStatusCode MrSIDImageReader::createManager() {
  manager_.adopt(newManager());
  return manager_ ? QV_STATUS_SUCCESS : QV_STATUS_OUT_OF_MEMORY;
}

QVStatusCode MrSIDImageReader::initialize(const QVFilePath &path, bool useWorldFile, int32_t memoryUsage,
                                          int32_t streamUsage) {
  return MrSIDLastError::told(qvGuarded(QV_STATUS_OUT_OF_MEMORY, [&]() -> QVStatusCode {
    QVStatusCode status = createManager();
    if (status == QV_STATUS_SUCCESS) status = manager_->initialize(path, memoryUsage, streamUsage);
    if (status != QV_STATUS_SUCCESS) return status;
    // Opened only once the image itself has been accepted. It is needed just while the pipeline is
    // built, and is closed whether or not that succeeds.
    std::unique_ptr<QVIOStreamInf> worldFile(path.openWorldFile(useWorldFile));
    status = buildPipeline(worldFile.get(), true);
    if (worldFile) worldFile->close();
    return status;
  }));
}

// The world file may be null and stays the caller's: it is read during this call and not closed
// here.
QVStatusCode MrSIDImageReader::initializeFromStream(QVIOStreamInf *stream, QVIOStreamInf *worldFile,
                                                    int32_t memoryUsage, int32_t streamUsage) {
  return MrSIDLastError::told(qvGuarded(QV_STATUS_OUT_OF_MEMORY, [&]() -> QVStatusCode {
    QVStatusCode status = createManager();
    if (status == QV_STATUS_SUCCESS) status = manager_->initializeFromStream(stream, memoryUsage, streamUsage);
    if (status != QV_STATUS_SUCCESS) return status;
    return buildPipeline(worldFile, true);
  }));
}

QVStatusCode MrSIDImageReader::beginDecode(const QVIScene &scene) {
  return MrSIDLastError::told(QVIImageFilter::beginDecode(scene));
}

QVStatusCode MrSIDImageReader::decodeNextStrip(QVIRasterBuffer &buffer, const QVIScene &stripScene) {
  return MrSIDLastError::told(QVIImageFilter::decodeNextStrip(buffer, stripScene));
}

QVStatusCode MrSIDImageReader::endDecode() { return MrSIDLastError::told(QVIImageFilter::endDecode()); }

// Needs an initialized manager. An error returns at once and leaves the stages adopted so far to
// the destructor.
QVStatusCode MrSIDImageReader::buildPipeline(QVIOStreamInf *worldFile, bool releaseIdleTiles) {
  QVStatusCode status = setUsage(manager_->getMemoryUsage(), manager_->getStreamUsage());
  if (status != QV_STATUS_SUCCESS) return status;
  QVIImageStage *previous;
  if (manager_->getNumStages() < 2) {
    QVIImageStage *stage = nullptr;
    if ((status = manager_->createStage(0, stage)) != QV_STATUS_SUCCESS) return status;
    // single_ owns the stage from here on; previous merely points to it, as it does to the mosaic
    // in the other branch.
    single_.adopt(stage);
    previous = stage;
  } else {
    mosaic_.adopt(QVIMosaicFilter::create());
    if (!mosaic_) return QV_STATUS_OUT_OF_MEMORY;
    // Idle tiles are kept only when the caller passes false and the memory usage is
    // kMemoryKeepAll.
    mosaic_->setReleaseIdleTiles(releaseIdleTiles || getMemoryUsage() != kMemoryKeepAll);
    status = mosaic_->initialize(manager_.get(), nullptr, kAllowAnyScale, kFinestResolution);
    if (status != QV_STATUS_SUCCESS) return status;
    mosaic_->setFillMethod(kFillMethod);
    previous = mosaic_.get();
  }
  if ((status = QVIImageFilter::initialize(previous)) != QV_STATUS_SUCCESS) return status;
  if ((status = previous->setStripHeight(kStripHeight)) != QV_STATUS_SUCCESS) return status;
  levels_ = 0;
  for (uint32_t index = 0; index < manager_->getNumStages(); ++index)
    levels_ = std::max(levels_, manager_->getImageRecord(index)->levels);
  // An image whose decoder stops short of its own levels stops every read of the file there.
  decodedLevels_ = levels_;
  decodesFullSize_ = true;
  for (uint32_t index = 0; index < manager_->getNumStages(); ++index) {
    const MrSIDImageStageManager::ImageRecord &record = *manager_->getImageRecord(index);
    // Only images that stop short lower the result. With images of 5 and 3 levels, both fully
    // decoded, it stays 5; if the first decodes just 4 of its 5, it becomes 4.
    if (record.decodedLevels < record.levels) decodedLevels_ = std::min(decodedLevels_, record.decodedLevels);
    // One image that cannot decode its full size makes the answer false for the whole file.
    decodesFullSize_ = decodesFullSize_ && record.decodesFullSize;
    if (record.lostGeoTextToMemory) markGeoTextLostToMemory();
  }
  // Comes after the filter's initialization, so that the world file overrides the placement taken
  // from the images.
  if (worldFile) applyWorldFile(*worldFile);
  return QV_STATUS_SUCCESS;
}

// A world file that does not parse leaves the placement as the images gave it.
void MrSIDImageReader::applyWorldFile(QVIOStreamInf &worldFile) {
  // Parsing works on a copy that starts from the current placement, or from a default one when
  // there is none, so a parse that fails half way changes nothing here.
  const QVIGeoCoord *current = getGeoCoord();
  QVIGeoCoord geo = current ? *current : QVIGeoCoord();
  if (geo.parseWorldFile(worldFile) == QV_STATUS_SUCCESS) setGeoCoord(geo);
}

uint8_t MrSIDImageReader::getNumLevels() const { return levels_; }

uint8_t MrSIDImageReader::getNumDecodedLevels() const { return decodedLevels_; }

bool MrSIDImageReader::decodesFullSize() const { return decodesFullSize_; }

void MrSIDImageReader::getVersion(uint8_t &major, uint8_t &minor, uint8_t &revision, uint8_t &extra) const {
  // Before a manager exists the four outputs are left as they were, so callers should set them
  // beforehand.
  if (manager_) manager_->getVersion(major, minor, revision, extra);
}

// Null for a mosaic, before initialization, or when the image is of another kind. Record 0
// describes the single stage, which was created from index 0.
QVIImageStage *MrSIDImageReader::singleOfKind(int32_t kind) const {
  if (!single_ || !manager_) return nullptr;
  const MrSIDImageStageManager::ImageRecord *record = manager_->getImageRecord(0);
  return record && record->kind == kind ? single_.get() : nullptr;
}

MG2ImageReader *MrSIDImageReader::getMG2Reader() const {
  // The cast also passes a null stage through as null. The result still belongs to this reader and
  // must not be used after it is gone.
  return dynamic_cast<MG2ImageReader *>(singleOfKind(MrSIDImageStageManager::kKindMG2));
}

MG3SingleImageReader *MrSIDImageReader::getMG3Reader() const {
  return dynamic_cast<MG3SingleImageReader *>(singleOfKind(MrSIDImageStageManager::kKindMG3));
}

}  // namespace Quovane
