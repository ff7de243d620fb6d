/*
 * Opens an MG2 image in stages and then serves its size, levels and decoded scenes. The classical
 * metadata is read first, because its no-dither tag is an argument of the database; the database
 * then supplies the crop, band count and levels that describe the image. The decoder is built on
 * the database at the first beginDecode and kept for later scenes. Methods that need the database
 * test for it, so a reader without one answers with a failure or zeros.
 */
#include "mg2/MG2ImageReader.h"

#include <new>

#include "QVFilePath.h"
#include "QVGuarded.h"
#include "QVIGeoCoord.h"
#include "QVIMetadataClassicalReader.h"
#include "QVIMetadataDatabase.h"
#include "QVIMetadataWriteAccessor.h"
#include "QVIOStreamUtils.h"
#include "QVIPixel.h"
#include "QVMath.h"
#include "QVStatusData.h"
#include "QVUtilException.h"
#include "mg2/format/MG2Format.h"
#include "mg2/format/MG2StreamIO.h"

namespace Quovane {

namespace {

constexpr uint32_t kStripHeight = 64;
constexpr double kMaxMagnification = 1048576.0;

}  // namespace

MG2ImageReader *MG2ImageReader::create() { return new (std::nothrow) MG2ImageReader(); }

// The strip height set here is also the one beginDecode hands to the decoder.
MG2ImageReader::MG2ImageReader() { setStripHeight(kStripHeight); }

MG2ImageReader::~MG2ImageReader() {
  // The decoder refers to the database and the database to the stream, so they go in that order.
  // Members are destroyed only after this body, so without the resets both would outlive a stream
  // deleted here.
  decoder_.reset();
  database_.reset();
  if (ownsStream_ && stream_ != nullptr) {
    if (stream_->isOpen()) stream_->close();
    delete stream_;
  }
}

// Does not take ownership: ownsStream_ is left as it was, so after a failure the stream is still
// the caller's unless setOwnsStream said otherwise.
QVStatusCode MG2ImageReader::initialize(QVIOStreamInf *stream, QVIOStreamInf *worldFile, int32_t memoryUsage,
                                        int32_t streamUsage) {
  if (stream == nullptr) return QV_STATUS_NULL_ARGUMENT;
  stream_ = stream;
  QVStatusCode status = QVIGeoImageReader::initialize(false);
  if (status == QV_STATUS_SUCCESS) status = setUsage(memoryUsage, streamUsage);
  if (status != QV_STATUS_SUCCESS) return status;
  if (!stream_->isOpen() && (status = stream_->open()) != QV_STATUS_SUCCESS) return status;
  status = readClassicalMetadata();
  // The stream is closed whether or not the metadata could be read, and a metadata failure takes
  // precedence over a failure to close.
  const QVStatusCode closed = stream_->close();
  if (status != QV_STATUS_SUCCESS) return status;
  if (closed != QV_STATUS_SUCCESS) return closed;
  // Must follow the metadata and precede buildDatabase, which passes the flag to the database's
  // constructor.
  dither_ = !getMetadata()->hasTag(QVI_TAG_IMAGE_NO_DITHER);
  if ((status = buildDatabase(memoryUsage, streamUsage)) != QV_STATUS_SUCCESS) return status;
  if ((status = describeImage()) != QV_STATUS_SUCCESS) {
    // Without this the methods that test database_ would treat a half-described image as ready.
    database_.reset();
    return status;
  }
  if ((status = setInputName()) != QV_STATUS_SUCCESS) return status;
  if (worldFile == nullptr) return QV_STATUS_SUCCESS;
  bool found = false;
  return readWorldFile(*worldFile, found, false);
}

QVStatusCode MG2ImageReader::initializeFromFile(const QVFilePath &path, bool useWorldFile, int32_t memoryUsage,
                                                int32_t streamUsage) {
  QVIOStreamInf *stream = QVIOStreamUtils::openForRead(path);
  if (stream == nullptr) {
    QVStatusData::begin(QV_STATUS_FILE_OPEN_FAILED);
    QVStatusData::pushFilePath(path);
    QVStatusData::end();
    return QV_STATUS_FILE_OPEN_FAILED;
  }
  std::unique_ptr<QVIOStreamInf> worldFile(path.openWorldFile(useWorldFile));
  const QVStatusCode status = initialize(stream, worldFile.get(), memoryUsage, streamUsage);
  if (worldFile) worldFile->close();
  // The reader does not own the stream yet, so it is deleted here. The database refers to it and
  // goes first, and stream_ is cleared so that neither the destructor nor getFileSize touches a
  // deleted stream.
  if (status != QV_STATUS_SUCCESS) {
    database_.reset();
    stream_ = nullptr;
    if (stream->isOpen()) stream->close();
    delete stream;
    return status;
  }
  // Set only after success; earlier, the failure branch above and the destructor would both delete
  // the stream.
  ownsStream_ = true;
  return QV_STATUS_SUCCESS;
}

// A metadata block that cannot be found or parsed leaves the image without (some of) its metadata. The
// block lies at the end of the file, so one that the file ends inside was cut with it: the items after
// the cut (the sample type, no dither) would be lost without a word, and the image is refused instead.
// Memory that runs out refuses the image too, as a file with more memory would have its metadata.
QVStatusCode MG2ImageReader::readClassicalMetadata() {
  if (!MG2StreamIO::seekTo(*stream_, 0)) return QV_STATUS_METADATA_BLOCK_FAILED;
  uint32_t offset = 0;
  const QVStatusCode status = MG2FileDBInfo::readMetadataOffset(*stream_, offset);
  // An offset of 0 means there is no block to read and counts as success.
  if (status != QV_STATUS_SUCCESS || offset == 0) return status;
  uint8_t marker[2];
  if (!MG2StreamIO::seekTo(*stream_, offset) || !MG2StreamIO::readExact(*stream_, marker, 2)) {
    return QV_STATUS_METADATA_BLOCK_FAILED;
  }
  if (marker[0] != MG2Format::kMarkerLead || marker[1] != MG2Format::kMetadataBlockMarker) return QV_STATUS_SUCCESS;
  try {
    QVIMetadataClassicalReader reader(*getMetadata(), *stream_);
    const QVStatusCode status = reader.read();
    if (status == QV_STATUS_OUT_OF_MEMORY || (status != QV_STATUS_SUCCESS && stream_->isAtEnd())) return status;
  } catch (const QVUtilException &e) {
    if (e.getStatus() == QV_STATUS_OUT_OF_MEMORY) return QV_STATUS_OUT_OF_MEMORY;
  } catch (const std::bad_alloc &) {
    return QV_STATUS_OUT_OF_MEMORY;
  }
  return QV_STATUS_SUCCESS;
}

// The database and the decoder use the runtime's allocator; a failure of it while the database is built
// answers QV_STATUS_OUT_OF_MEMORY, any other exception of the runtime QV_STATUS_MG2_UNEXPECTED_EXCEPTION.
QVStatusCode MG2ImageReader::buildDatabase(int32_t memoryUsage, int32_t streamUsage) {
  const QVStatusCode status =
      qvGuarded(QV_STATUS_OUT_OF_MEMORY, QV_STATUS_MG2_UNEXPECTED_EXCEPTION, [&]() -> QVStatusCode {
        database_.reset(
            new MG2FileDBInfo(*stream_, dither_, streamUsage == kStreamKeepOpen, memoryUsage == kMemoryKeepAll));
        return database_->initialize();
      });
  // qvGuarded may fail after database_ was set, when its initialize fails, so the unfinished
  // database is dropped here.
  if (status != QV_STATUS_SUCCESS) database_.reset();
  return status;
}

QVStatusCode MG2ImageReader::describeImage() {
  return qvGuarded(QV_STATUS_OUT_OF_MEMORY, QV_STATUS_MG2_UNEXPECTED_EXCEPTION, [&]() -> QVStatusCode {
    const MG2CropRecord &crop = database_->getCrop();
    // Crop edges are inclusive, hence the + 1: left 0 and right 1023 give a width of 1024.
    QVStatusCode status = setDimensions(crop.right - crop.left + 1, crop.bottom - crop.top + 1);
    if (status != QV_STATUS_SUCCESS) return status;
    QVIColorSpace space;
    switch (database_->getNumBands()) {
      case 1:
        space = QVI_COLORSPACE_GRAYSCALE;
        break;
      case 3:
        space = QVI_COLORSPACE_RGB;
        break;
      case 4:
        space = QVI_COLORSPACE_CMYK;
        break;
      default:
        return QV_STATUS_FILE_UNSUPPORTED_COLORSPACE;
    }
    QVIPixel pixel(space, uint16_t(database_->getNumBands()), QVI_SAMPLE_UINT8);
    QVIGeoCoord geo;
    bool found = false, lost = false;
    if ((status = loadGeoCoord(*getMetadata(), geo, found, &lost)) != QV_STATUS_SUCCESS) return status;
    if (lost) markGeoTextLostToMemory();
    // A placement found in the metadata wins; the default one is used only when there is none.
    status = found ? setGeoCoord(geo) : setDefaultGeoCoord(*this);
    if (status != QV_STATUS_SUCCESS) return status;
    if ((status = initFromMetadata(*getMetadata(), pixel, true, false)) != QV_STATUS_SUCCESS) return status;
    // The lower bound comes from the deepest level that getNumLevels leaves above the crop's own
    // level.
    return setMagnificationRange(QVMath::levelToMag(getNumLevels()), kMaxMagnification);
  });
}

QVStatusCode MG2ImageReader::setInputName() {
  const char *id = stream_->getStreamId();
  // A name already in the metadata is kept, and a stream without an id adds none.
  if (id == nullptr || getMetadata()->hasTag(QVI_TAG_IMAGE_INPUT_NAME)) return QV_STATUS_SUCCESS;
  QVIMetadataWriteAccessor writer(*getMetadata());
  return writer.setInputName(id);
}

uint8_t MG2ImageReader::getNumLevels() const {
  if (!database_) return 0;
  // Levels count from the crop's level: 9 stored levels with a crop at level 2 leave 7.
  return uint8_t(database_->getNumLevels() - database_->getCrop().level);
}

void MG2ImageReader::getVersion(uint8_t &major, uint8_t &minor, uint8_t &revision, uint8_t &extra) const {
  major = minor = revision = extra = 0;
  if (database_) database_->getVersion(major, minor, revision);
}

QVStatusCode MG2ImageReader::getSizeAtMagnification(double magnification, int32_t &width, int32_t &height) {
  if (!database_) return QV_STATUS_FAILURE;
  // Written as a negated range test so that a NaN, which fails both comparisons, is refused too.
  if (!(magnification >= getMinMagnification() && magnification <= getMaxMagnification())) {
    return QV_STATUS_OUT_OF_RANGE;
  }
  uint32_t w = 0, h = 0;
  const QVStatusCode status = database_->getSizeAtLevel(QVMath::magToLevel(magnification), w, h);
  if (status != QV_STATUS_SUCCESS) return status;
  // A larger size would turn negative in the signed results; width and height are written only on
  // success.
  if (w > uint32_t(INT32_MAX) || h > uint32_t(INT32_MAX)) return QV_STATUS_OUT_OF_RANGE;
  width = int32_t(w);
  height = int32_t(h);
  return QV_STATUS_SUCCESS;
}

int64_t MG2ImageReader::getFileSize() {
  if (stream_ == nullptr) return -1;
  // The stream is left as it was found: one that was already open, perhaps for a decode, stays
  // open.
  const bool wasOpen = stream_->isOpen();
  if (!wasOpen && stream_->open() != QV_STATUS_SUCCESS) return -1;
  const int64_t size = QVIOStreamUtils::getSize(*stream_);
  if (!wasOpen) stream_->close();
  return size;
}

QVStatusCode MG2ImageReader::mapScene(const QVIScene &scene, MG2Rect &rect, int32_t &level) const {
  if (!database_) return QV_STATUS_FAILURE;
  const MG2Rect wanted{scene.getUpperLeftColInt(), scene.getUpperLeftRowInt(), scene.getLowerRightColInt(),
                       scene.getLowerRightRowInt()};
  return database_->mapScene(wanted, QVMath::magToLevel(scene.getMag()), rect, level);
}

QVStatusCode MG2ImageReader::beginDecode(const QVIScene &scene) {
  if (!database_) return QV_STATUS_FAILURE;
  if (!decoder_) {
    decoder_.reset(new (std::nothrow) MG2Decoder(*database_, getInterruptDelegate()));
    if (!decoder_) return QV_STATUS_OUT_OF_MEMORY;
    const QVStatusCode status = decoder_->initialize();
    if (status != QV_STATUS_SUCCESS) {
      // A decoder that failed to initialise is dropped, so the next call builds a new one instead
      // of using it.
      decoder_.reset();
      return status;
    }
  }
  MG2Rect rect;
  int32_t level = 0;
  const QVStatusCode status = mapScene(scene, rect, level);
  if (status != QV_STATUS_SUCCESS) return status;
  return decoder_->beginDecode(rect, level, getStripHeight());
}

// The strip's scene is not used: the decoder goes on from where beginDecode and the earlier strips
// left it.
QVStatusCode MG2ImageReader::decodeNextStrip(QVIRasterBuffer &buffer, const QVIScene &) {
  return decoder_ ? decoder_->decodeStrip(buffer) : QV_STATUS_FAILURE;
}

// Success without a decoder lets a caller end a decode whose beginDecode failed to create one.
QVStatusCode MG2ImageReader::endDecode() { return decoder_ ? decoder_->endDecode() : QV_STATUS_SUCCESS; }

}  // namespace Quovane
