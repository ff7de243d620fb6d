/*
 * Turns one file into a table of image records and makes a reader for a record on request.
 * Initialization keeps a fixed order: the version bytes are read, a generation-3 file gets its
 * container, the table is built from the container's list or as one generation-2 entry, and
 * finishInitialize settles the memory use. createStage then picks the reader by the record's kind
 * and writes what it reports back into the record, so those fields hold their defaults until a
 * stage is made.
 */
#include "MrSIDImageStageManager.h"

#include <cstring>
#include <limits>
#include <new>

#include "interface/MrSIDImageReaderInterface.h"
#include "interface/MrSIDMagic.h"
#include "QVFilePath.h"
#include "QVGuarded.h"
#include "QVIOStreamUtils.h"
#include "QVStatusData.h"
#include "mg2/MG2ImageReader.h"
#include "mg3/MG3SingleImageReader.h"
#include "mg3/container/MG3FileSimpleContainer.h"

namespace Quovane {

namespace {

// A sum past the range becomes the largest int64_t, so a total of huge estimates stays above
// kFullMemoryLimit instead of wrapping to a negative number.
int64_t saturatingSum(int64_t a, int64_t b) {
  int64_t sum;
  return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<int64_t>::max() : sum;
}

}  // namespace

MrSIDImageStageManager::MrSIDImageStageManager() = default;

MrSIDImageStageManager *MrSIDImageStageManager::create() { return new (std::nothrow) MrSIDImageStageManager; }

MrSIDImageStageManager::~MrSIDImageStageManager() {
  // The container was built over the stream, so it goes before the stream is closed. A stream that
  // the caller passed in is left open.
  records_.reset();
  container_.reset();
  if (ownsStream_) QVIOStreamUtils::closeAndDelete(stream_);
}

// Bytes 1 and 2 both name generation 2. Any byte but 1, 2 and 3 gives 0, which
// initializeFromStream answers with QV_STATUS_NOT_MRSID.
int MrSIDImageStageManager::generationOf(uint8_t versionByte) {
  if (versionByte == 1 || versionByte == 2) return 2;
  return versionByte == 3 ? 3 : 0;
}

// The caller must supply at least as many bytes as the magic has; readVersion passes the eight it
// has read.
bool MrSIDImageStageManager::hasMagic(const uint8_t *head) {
  return std::memcmp(head, kMrSIDMagic, sizeof kMrSIDMagic) == 0;
}

QVStatusCode MrSIDImageStageManager::initialize(const QVFilePath &path, int32_t memoryUsage, int32_t streamUsage) {
  QVStatusCode opened;
  QVIOStreamInf *stream = QVIOStreamUtils::openForRead(path, opened);
  // A stream that cannot copy the path is memory that ran out, not a file that cannot be opened.
  if (!stream && opened == QV_STATUS_OUT_OF_MEMORY) return opened;
  if (!stream) {
    QVStatusData::begin(QV_STATUS_FILE_OPEN_FAILED);
    QVStatusData::pushFilePath(path);
    QVStatusData::end();
    return QV_STATUS_FILE_OPEN_FAILED;
  }
  // The stream goes with the manager, also when an exception leaves the open for the caller's guard.
  stream_ = stream;
  ownsStream_ = true;
  const QVStatusCode status = initializeFromStream(stream, memoryUsage, streamUsage);
  if (status != QV_STATUS_SUCCESS) {
    // What was made over the stream goes first.
    container_.reset();
    // Ownership is given up before the stream is deleted, so that the destructor does not close it
    // a second time.
    stream_ = nullptr;
    ownsStream_ = false;
    QVIOStreamUtils::closeAndDelete(stream);
  }
  return status;
}

QVStatusCode MrSIDImageStageManager::initializeFromStream(QVIOStreamInf *stream, int32_t memoryUsage,
                                                          int32_t streamUsage) {
  if (!stream) return QV_STATUS_NULL_ARGUMENT;
  stream_ = stream;
  memoryUsage_ = memoryUsage;
  streamUsage_ = streamUsage;
  QVStatusCode status = readVersion();
  if (status != QV_STATUS_SUCCESS) return status;
  switch (generationOf(version_[0])) {
    // No container is made here, and a null container_ is what the later steps take as the sign of
    // a generation-2 file.
    case 2:
      break;
    case 3:
      if ((status = openContainer()) != QV_STATUS_SUCCESS) return status;
      break;
    default:
      return QV_STATUS_NOT_MRSID;
  }
  if ((status = buildImageTable()) != QV_STATUS_SUCCESS) return status;
  return finishInitialize();
}

QVStatusCode MrSIDImageStageManager::readVersion() {
  QVStatusCode status = stream_->seek(0, QV_SEEK_FROM_START);
  if (status != QV_STATUS_SUCCESS) return status;
  uint8_t head[8];
  if (stream_->read(head, sizeof head) != sizeof head || !hasMagic(head)) return QV_STATUS_NOT_MRSID;
  // Bytes 4 to 7 of the file; the first of them selects the generation.
  std::memcpy(version_, head + 4, sizeof version_);
  // Rewinds, so that whatever reads the stream next starts at the first byte of the file.
  return stream_->seek(0, QV_SEEK_FROM_START);
}

QVStatusCode MrSIDImageStageManager::openContainer() {
  container_.reset(new (std::nothrow)
                       MG3FileSimpleContainer(stream_, streamUsage_ == MrSIDImageReaderInterface::kStreamKeepOpen));
  if (!container_) return QV_STATUS_OUT_OF_MEMORY;
  container_->setKeepsEveryPacket(keepsEveryPacket());
  const QVStatusCode status = container_->open();
  // A container that failed to open is dropped, so none is left behind for the later steps to use.
  if (status != QV_STATUS_SUCCESS) container_.reset();
  return status;
}

QVStatusCode MrSIDImageStageManager::buildImageTable() {
  const MG3List<MG3ImageDesc> *images = container_ ? container_->getImageList() : nullptr;
  if (container_ && !images) return QV_STATUS_MG3_INVALID_STATE;
  const size_t count = images ? images->count() : 1;
  // Stage indices have 32 bits. The largest count let through, 0xFFFFFFFF, makes the last index
  // 0xFFFFFFFE, which keeps 0xFFFFFFFF free as findImageIndex's answer for no match.
  if (count > std::numeric_limits<uint32_t>::max()) return QV_STATUS_OUT_OF_RANGE;
  setNumStages(uint32_t(count));
  // An empty container list still gets one record, so that null here means only a failed
  // allocation; the stage count stays 0.
  records_.reset(new (std::nothrow) ImageRecord[count == 0 ? 1 : count]);
  if (!records_) return QV_STATUS_OUT_OF_MEMORY;
  if (!images) {
    // The image id stays 0, as there is no container to look it up in.
    records_[0].kind = kKindMG2;
    hasMG2_ = true;
    return QV_STATUS_SUCCESS;
  }
  size_t index = 0;
  for (const MG3ImageDesc &desc : *images) {
    ImageRecord &record = records_[index++];
    record.imageId = desc.imageId;
    if (desc.kind == MG3ImageDesc::kMG3Image) {
      record.kind = kKindMG3;
      hasMG3_ = true;
    } else if (desc.kind == MG3ImageDesc::kMG2Image) {
      record.kind = kKindMG2;
      hasMG2_ = true;
    } else {
      return QV_STATUS_UNKNOWN_IMAGE_KIND;
    }
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode MrSIDImageStageManager::finishInitialize() {
  if (!container_) return QV_STATUS_SUCCESS;
  QVStatusCode status = container_->openStream();
  if (status != QV_STATUS_SUCCESS) return status;
  int64_t total = 0;
  // With any setting but automatic the loop does not run, the total stays 0 and the caller's
  // choice stands. Generation-2 images add nothing to the total.
  for (uint32_t index = 0; memoryUsage_ == MrSIDImageReaderInterface::kMemoryAutomatic && index < getNumStages();
       ++index) {
    const ImageRecord &record = records_[index];
    if (record.kind == kKindMG2) continue;
    int64_t bytes = 0;
    status =
        record.kind == kKindMG3 ? container_->estimateMemoryUsage(record.imageId, bytes) : QV_STATUS_UNKNOWN_IMAGE_KIND;
    if (status != QV_STATUS_SUCCESS) {
      // The stream is left as the container keeps it between uses, as after a success.
      container_->closeStream();
      return status;
    }
    total = saturatingSum(total, bytes);
  }
  if ((status = container_->closeStream()) != QV_STATUS_SUCCESS) return status;
  // The limit is 268435456 bytes and itself still passes: two images of 150000000 bytes each total
  // 300000000 and switch to partial, while one alone stays automatic.
  if (total > kFullMemoryLimit) memoryUsage_ = MrSIDImageReaderInterface::kMemoryPartial;
  return QV_STATUS_SUCCESS;
}

void MrSIDImageStageManager::getVersion(uint8_t &first, uint8_t &second, uint8_t &third, uint8_t &fourth) const {
  first = version_[0];
  second = version_[1];
  third = version_[2];
  fourth = version_[3];
}

const MrSIDImageStageManager::ImageRecord *MrSIDImageStageManager::getImageRecord(uint32_t index) const {
  return index < getNumStages() ? &records_[index] : nullptr;
}

// Scans from the front, so of two records with the same id the lower index is returned.
uint32_t MrSIDImageStageManager::findImageIndex(int32_t imageId) const {
  for (uint32_t index = 0; index < getNumStages(); ++index)
    if (records_[index].imageId == imageId) return index;
  return std::numeric_limits<uint32_t>::max();
}

// The flag is filled by createStage, so the answer is false while an image has no stage yet, and
// for a file with a generation-2 image. An empty table gives true.
bool MrSIDImageStageManager::allImagesHavePlaneValues() const {
  for (uint32_t index = 0; index < getNumStages(); ++index)
    if (!records_[index].hasPlaneValues) return false;
  return true;
}

// A mosaic opens its tiles here while it reads, so making a stage is an entry with a guard of its own.
QVStatusCode MrSIDImageStageManager::createStage(uint32_t index, QVIImageStage *&stage) {
  stage = nullptr;
  if (index >= getNumStages()) return QV_STATUS_OUT_OF_RANGE;
  ImageRecord &record = records_[index];
  return qvGuarded(QV_STATUS_OUT_OF_MEMORY, [&]() -> QVStatusCode {
    QVStatusCode status;
    if (record.kind == kKindMG3) {
      MG3SingleImageReader *reader = nullptr;
      // The record is written only after the reader has initialized, so a failed attempt leaves
      // its earlier values in place.
      if ((status = createMG3ImageReader(record.imageId, reader)) != QV_STATUS_SUCCESS) return status;
      record.hasPlaneValues = reader->hasPlaneValues();
      record.subblockSize = reader->getSubblockSize();
      record.levels = reader->getNumLevels();
      record.decodedLevels = reader->getNumDecodedLevels();
      record.decodesFullSize = reader->decodesFullSize();
      record.lostGeoTextToMemory = reader->lostGeoTextToMemory();
      stage = reader;
    } else if (record.kind == kKindMG2) {
      MG2ImageReader *reader = nullptr;
      if ((status = createMG2ImageReader(record.imageId, reader)) != QV_STATUS_SUCCESS) return status;
      record.hasPlaneValues = false;
      record.subblockSize = 0;
      record.levels = reader->getNumLevels();
      record.decodedLevels = reader->getNumDecodedLevels();
      record.decodesFullSize = reader->decodesFullSize();
      record.lostGeoTextToMemory = reader->lostGeoTextToMemory();
      stage = reader;
    } else {
      return QV_STATUS_UNKNOWN_IMAGE_KIND;
    }
    return QV_STATUS_SUCCESS;
  });
}

QVStatusCode MrSIDImageStageManager::createMG3ImageReader(int32_t imageId, MG3SingleImageReader *&reader) {
  reader = MG3SingleImageReader::create();
  if (!reader) return QV_STATUS_OUT_OF_MEMORY;
  const QVStatusCode status =
      reader->initialize(container_.get(), uint32_t(imageId), nullptr, memoryUsage_, streamUsage_);
  // The reader is released and the pointer cleared, so a failure leaves the caller nothing to
  // release.
  if (status != QV_STATUS_SUCCESS) {
    reader->release();
    reader = nullptr;
  }
  return status;
}

QVStatusCode MrSIDImageStageManager::createMG2ImageReader(int32_t imageId, MG2ImageReader *&reader) {
  reader = nullptr;
  QVIRef<MG2ImageReader> made;
  // The reference holds the reader through the early returns below, which release it; detach hands
  // it to the caller only on success.
  made.adopt(MG2ImageReader::create());
  if (!made) return QV_STATUS_OUT_OF_MEMORY;
  // Without a container the reader works on the manager's own stream and is not made its owner.
  // With one, this pointer is replaced by the image's window.
  QVIOStreamInf *stream = stream_;
  if (container_) {
    const QVStatusCode status = container_->getMG2ImageStream(imageId, stream);
    if (status != QV_STATUS_SUCCESS) return status;
    // The reader owns the window at once, so that a failed reader goes before the window it read from.
    made->setOwnsStream(true);
  }
  const QVStatusCode status = made->initialize(stream, nullptr, memoryUsage_, streamUsage_);
  if (status == QV_STATUS_SUCCESS) reader = made.detach();
  return status;
}

}  // namespace Quovane
