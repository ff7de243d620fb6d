/*
 * Builds the description of one image from its container and then decodes scenes of it on request.
 * The three initialisers nest: the file version opens a stream and calls the stream version, which
 * opens a container and calls initialize, where metadata, size, pixels and geo placement are set
 * in turn. Decoding is lazy: beginDecode makes the plane source and decoder tool once, and later
 * scenes reuse them. Decoder tool, plane source, image source, container and stream form a chain
 * of borrowed pointers, so each must outlive the one before it.
 */
#include "mg3/MG3SingleImageReader.h"

#include <new>

#include "QVFilePath.h"
#include "QVGuarded.h"
#include "QVIGeoCoord.h"
#include "QVIMetadataClassicalReader.h"
#include "QVIMetadataReadAccessor.h"
#include "QVIMetadataWriteAccessor.h"
#include "QVIOStreamUtils.h"
#include "QVMath.h"
#include "QVStatusData.h"
#include "mg3/container/MG3ContainerMetadata.h"
#include "mg3/container/MG3ImageDescription.h"

namespace Quovane {

namespace {

const int32_t kClassicalMetadataKind = 1;
const uint32_t kReaderStripHeight = 64;
const int32_t kMaxMagnificationLevel = -20;

}  // namespace

MG3SingleImageReader::MG3SingleImageReader() : container_(nullptr), imageIndex_(0), stream_(nullptr) {
  setStripHeight(kReaderStripHeight);
}

MG3SingleImageReader *MG3SingleImageReader::create() { return new (std::nothrow) MG3SingleImageReader; }

// Frees along the chain from user to used: tool, planes, image source, container. The stream comes
// last, and the reader closes it here just when it owns it.
MG3SingleImageReader::~MG3SingleImageReader() {
  decoderTool_.reset();
  planeSource_.reset();
  imageSource_.reset();
  ownContainer_.reset();
  if (ownStream_) ownStream_->close();
}

QVStatusCode MG3SingleImageReader::initialize(MG3FileSimpleContainer *container, uint32_t imageIndex,
                                              QVIOStreamInf *worldFile, int32_t memoryUsage, int32_t streamUsage) {
  if (!container) return QV_STATUS_NULL_ARGUMENT;
  container_ = container;
  imageIndex_ = imageIndex;
  QVStatusCode status = QVIGeoImageReader::initialize(false);
  if (status != QV_STATUS_SUCCESS) return status;
  setUsage(memoryUsage, streamUsage);
  return qvGuarded(QV_STATUS_OUT_OF_MEMORY, [&]() -> QVStatusCode { return describe(worldFile); });
}

// Stops at the first failure. The metadata comes first because describePixels and describeGeoCoord
// look things up in it, and the image source second because the size, the level count and both of
// those steps read from it.
QVStatusCode MG3SingleImageReader::describe(QVIOStreamInf *worldFile) {
  QVStatusCode status = readClassicalMetadata();
  if (status == QV_STATUS_SUCCESS) status = createImageSource();
  if (status == QV_STATUS_SUCCESS)
    status = setDimensions(imageSource_->getPresentedWidth(), imageSource_->getPresentedHeight());
  if (status == QV_STATUS_SUCCESS) status = describePixels();
  if (status == QV_STATUS_SUCCESS) {
    // From 2^-levels up to 2^20.
    status = setMagnificationRange(QVMath::levelToMag(getNumLevels()), QVMath::levelToMag(kMaxMagnificationLevel));
  }
  if (status == QV_STATUS_SUCCESS) status = describeGeoCoord(worldFile);
  if (status != QV_STATUS_SUCCESS) return status;
  // The items turned into the description above live on in the stage's own properties only.
  return QVIMetadataWriteAccessor(*getMetadata()).removeImageDescription();
}

QVStatusCode MG3SingleImageReader::readClassicalMetadata() {
  MG3ContainerMetadata *access = container_->getMetadataAccess();
  const MG3MetadataDesc desc(kClassicalMetadataKind, 0, static_cast<int32_t>(imageIndex_));
  // An image without a classical block is a success with the metadata left as it was; the later
  // steps then rely on the image source's own description.
  if (!access || !access->hasMetadata(desc)) return QV_STATUS_SUCCESS;
  // The stream's first bytes cannot be allocated.
  std::unique_ptr<QVIOStreamInf> memory(QVIOStreamUtils::newMemoryStream());
  if (!memory) return QV_STATUS_OUT_OF_MEMORY;
  QVStatusCode status = access->readMetadata(desc, *memory);
  // A block of no bytes holds no records.
  const bool empty = status == QV_STATUS_SUCCESS && memory->tell() == 0;
  // Writing the block left the position at its end, so the parser needs it back at 0. The same
  // position is what told an empty block from a filled one.
  if (status == QV_STATUS_SUCCESS && !empty) status = memory->seek(0, QV_SEEK_FROM_START);
  if (status == QV_STATUS_SUCCESS && !empty) status = QVIMetadataClassicalReader(*getMetadata(), *memory).read();
  memory->close();
  return status;
}

QVStatusCode MG3SingleImageReader::describePixels() {
  const MG3ImageDescription description(*imageSource_->getImageInfo(), imageSource_->getProperties());
  if (description.getColorSpace() == QVI_COLORSPACE_INVALID) return QV_STATUS_FILE_UNSUPPORTED_COLORSPACE;
  if (description.getSampleType() == QVI_SAMPLE_INVALID) return QV_STATUS_FILE_UNSUPPORTED_DATATYPE;

  const QVIMetadataReadAccessor metadata(*getMetadata());
  QVIPixel pixel = description.getPixel();
  QVStatusCode status = metadata.getPixelProps(pixel);
  if (status != QV_STATUS_SUCCESS) return status;
  // Copied after the metadata has had its say on pixel, so both ends of the range start with the
  // final pixel properties.
  QVIPixel minimum(pixel), maximum(pixel);
  if (metadata.getDynamicRange(minimum, maximum) != QV_STATUS_SUCCESS) {
    // Any failure, not just a missing entry, falls back to the full range of the sample type. Both
    // ends are reset, so a half-read pair is not kept.
    minimum.setSampleValuesToMin();
    maximum.setSampleValuesToMax();
  }
  status = setPixelProps(pixel);
  if (status == QV_STATUS_SUCCESS) status = setDynamicRange(minimum, maximum);
  if (status != QV_STATUS_SUCCESS) return status;

  // The metadata's pixels first, then the properties record's.
  QVIPixel background(pixel), noData(pixel);
  const bool metadataBackground = metadata.getBackgroundPixel(background) == QV_STATUS_SUCCESS;
  status = setBackgroundPixel(metadataBackground ? &background : description.getBackgroundPixel());
  if (status != QV_STATUS_SUCCESS) return status;
  const bool metadataNoData = metadata.getNoDataPixel(noData) == QV_STATUS_SUCCESS;
  status = setNoDataPixel(metadataNoData ? &noData : description.getNoDataPixel());
  if (status != QV_STATUS_SUCCESS) return status;

  QVIPixelLookupTable *table = nullptr;
  status = metadata.getLookupTable(pixel, table);
  // Owns the table from here on, so it is freed on the error return too. A missing table is not an
  // error: the setter still runs, with the null that table started from unless the lookup changed
  // it.
  std::unique_ptr<QVIPixelLookupTable> held(table);
  if (status != QV_STATUS_SUCCESS && status != QV_STATUS_METADATA_NOT_FOUND) return status;
  return setPixelLookupTable(held.get());
}

// Layers the placement: the metadata fills geo, the record then overrides it, and the default
// serves when neither found one. The world file comes last, over a placement already set, and
// found tells it whether the image had its own.
QVStatusCode MG3SingleImageReader::describeGeoCoord(QVIOStreamInf *worldFile) {
  QVIGeoCoord geo;
  bool found = false, lost = false;
  QVStatusCode status = loadGeoCoord(*getMetadata(), geo, found, &lost);
  if (status != QV_STATUS_SUCCESS) return status;
  if (lost) markGeoTextLostToMemory();
  // The record places the image over the metadata; a coordinate-system text from the metadata stays.
  const MG3ImageDescription description(*imageSource_->getImageInfo(), imageSource_->getProperties());
  if (description.placeGeoCoord(geo)) found = true;
  status = found ? setGeoCoord(geo) : setDefaultGeoCoord(*this);
  if (status != QV_STATUS_SUCCESS || !worldFile) return status;
  return readWorldFile(*worldFile, found, false);
}

// Stores the source only once it has initialised, so a set imageSource_ is a usable one. An
// override has to set it on success, as describe dereferences it without a test.
QVStatusCode MG3SingleImageReader::createImageSource() {
  std::unique_ptr<MG3FileSimpleImageSource> source(new (std::nothrow)
                                                       MG3FileSimpleImageSource(container_, imageIndex_));
  if (!source) return QV_STATUS_OUT_OF_MEMORY;
  const QVStatusCode status = source->initialize();
  if (status == QV_STATUS_SUCCESS) imageSource_ = std::move(source);
  return status;
}

QVStatusCode MG3SingleImageReader::initializeFromStream(QVIOStreamInf *stream, uint32_t imageIndex,
                                                        QVIOStreamInf *worldFile, int32_t memoryUsage,
                                                        int32_t streamUsage) {
  if (!stream) return QV_STATUS_NULL_ARGUMENT;
  stream_ = stream;
  std::unique_ptr<MG3FileSimpleContainer> container(new (std::nothrow)
                                                        MG3FileSimpleContainer(stream, streamUsage == kStreamKeepOpen));
  if (!container) return QV_STATUS_OUT_OF_MEMORY;
  QVStatusCode status = container->open();
  if (status == QV_STATUS_SUCCESS)
    status = initialize(container.get(), imageIndex, worldFile, memoryUsage, streamUsage);
  if (status != QV_STATUS_SUCCESS) {
    // The image source was built on the local container, which is destroyed on return, so both
    // pointers are dropped first.
    imageSource_.reset();
    container_ = nullptr;
    return status;
  }
  // Moving the unique_ptr leaves the container at the same address, so the pointers held by
  // container_ and the image source stay valid.
  ownContainer_ = std::move(container);
  const char *id = stream->getStreamId();
  QVIMetadataWriteAccessor metadata(*getMetadata());
  // The id is a fallback: an input name already in the metadata wins, and a stream without an id
  // is no error.
  if (!id || getMetadata()->hasTag(QVI_TAG_IMAGE_INPUT_NAME)) return QV_STATUS_SUCCESS;
  return qvGuarded(QV_STATUS_OUT_OF_MEMORY, [&]() -> QVStatusCode { return metadata.setInputName(id); });
}

QVStatusCode MG3SingleImageReader::initializeFromFile(const QVFilePath &path, uint32_t imageIndex, bool useWorldFile,
                                                      int32_t memoryUsage, int32_t streamUsage) {
  return qvGuarded(QV_STATUS_OUT_OF_MEMORY, [&]() -> QVStatusCode {
    std::unique_ptr<QVIOStreamInf> file(QVIOStreamUtils::openForRead(path));
    if (!file) {
      QVStatusData::begin(QV_STATUS_FILE_OPEN_FAILED);
      QVStatusData::pushFilePath(path);
      QVStatusData::end();
      return QV_STATUS_FILE_OPEN_FAILED;
    }
    std::unique_ptr<QVIOStreamInf> worldFile(path.openWorldFile(useWorldFile));
    const QVStatusCode status = initializeFromStream(file.get(), imageIndex, worldFile.get(), memoryUsage, streamUsage);
    // The world file is needed just while the image is described, so it is closed on success and
    // failure alike.
    if (worldFile) worldFile->close();
    if (status != QV_STATUS_SUCCESS) {
      // stream_ points at the local file, which is freed on return, so it is cleared to keep
      // getFileSize from using it.
      stream_ = nullptr;
      file->close();
      return status;
    }
    ownStream_ = std::move(file);
    return QV_STATUS_SUCCESS;
  });
}

uint8_t MG3SingleImageReader::getNumLevels() const { return imageSource_ ? imageSource_->getNumLevels() : 0; }

uint8_t MG3SingleImageReader::getNumDecodedLevels() const {
  const MG3ImageInfo *info = getImageInfo();
  return info ? MG3DecoderTool::decodedLevels(*info, getNumLevels()) : 0;
}

bool MG3SingleImageReader::decodesFullSize() const {
  const MG3ImageInfo *info = getImageInfo();
  return info && MG3DecoderTool::decodesLevel(*info, 0);
}

void MG3SingleImageReader::getVersion(uint8_t &major, uint8_t &minor, uint8_t &revision, uint8_t &extra) const {
  const MG3FileVersion version = container_ ? container_->getVersion() : MG3FileVersion();
  major = version.getMajor();
  minor = version.getMinor();
  revision = version.getRevision();
  extra = version.getLetter();
}

// Works on levels: a magnification of 0.25 is level 2, and the image source gives the size there.
// On failure width and height are left untouched.
QVStatusCode MG3SingleImageReader::getSizeAtMagnification(double magnification, int32_t &width, int32_t &height) {
  if (!imageSource_) return QV_STATUS_MG3_INVALID_STATE;
  uint32_t w, h;
  const QVStatusCode status = imageSource_->getSizeAtLevel(QVMath::magToLevel(magnification), w, h);
  if (status != QV_STATUS_SUCCESS) return status;
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(h);
  return QV_STATUS_SUCCESS;
}

// Opens a closed stream for the query and closes it again, leaving an open one open. A reader set
// up by initialize alone has no stream_ and answers -1.
int64_t MG3SingleImageReader::getFileSize() {
  if (!stream_) return -1;
  const bool wasOpen = stream_->isOpen();
  if (!wasOpen && stream_->open() != QV_STATUS_SUCCESS) return -1;
  const int64_t size = QVIOStreamUtils::getSize(*stream_);
  if (!wasOpen) stream_->close();
  return size;
}

// The base class keeps the delegate for a tool made later, to which createDecoderTool passes it; a
// tool that exists already has to be told here.
void MG3SingleImageReader::setProgressDelegate(QVIProgressDelegate *delegate) {
  QVIGeoImageReader::setProgressDelegate(delegate);
  if (decoderTool_) decoderTool_->setProgressDelegate(delegate);
}

void MG3SingleImageReader::setInterruptDelegate(QVIInterruptDelegate *delegate) {
  QVIGeoImageReader::setInterruptDelegate(delegate);
  if (decoderTool_) decoderTool_->setInterruptDelegate(delegate);
}

QVStatusCode MG3SingleImageReader::memoryModelForUsage(int32_t memoryUsage, MG3MemoryModel &model) {
  switch (memoryUsage) {
    case kMemoryAutomatic:
      model = MG3_MEMORY_MODEL_DEFAULT;
      return QV_STATUS_SUCCESS;
    case kMemoryPartial:
      model = MG3_MEMORY_MODEL_PARTIAL;
      return QV_STATUS_SUCCESS;
    case kMemoryFull:
    case kMemoryKeepAll:
      model = MG3_MEMORY_MODEL_FULL;
      return QV_STATUS_SUCCESS;
    default:
      return QV_STATUS_BAD_MEMORY_USAGE;
  }
}

// Makes the decoder once. Planes and tool stay in locals until the last step succeeds, so a failed
// attempt leaves both members empty and the next call starts again from nothing.
QVStatusCode MG3SingleImageReader::createDecoderTool() {
  if (decoderTool_) return QV_STATUS_SUCCESS;
  if (!imageSource_) return QV_STATUS_MG3_INVALID_STATE;
  MG3MemoryModel model;
  QVStatusCode status = memoryModelForUsage(getMemoryUsage(), model);
  if (status != QV_STATUS_SUCCESS) return status;
  std::unique_ptr<MG3FileSimplePlaneSource> planes(new (std::nothrow)
                                                       MG3FileSimplePlaneSource(imageSource_.get(), model));
  if (!planes) return QV_STATUS_OUT_OF_MEMORY;
  status = planes->initialize();
  if (status != QV_STATUS_SUCCESS) {
    // planes is destroyed on this return, so its shortfall is copied out for findShortfall.
    shortfall_ = planes->getShortfall();
    return status;
  }
  QVIRef<MG3FileSimpleDecoderTool> tool;
  tool.adopt(MG3FileSimpleDecoderTool::create());
  if (!tool) return QV_STATUS_OUT_OF_MEMORY;
  status = tool->initialize(planes.get());
  if (status == QV_STATUS_SUCCESS) status = tool->setStripHeight(getStripHeight());
  if (status != QV_STATUS_SUCCESS) return status;
  tool->setProgressDelegate(getProgressDelegate());
  tool->setInterruptDelegate(getInterruptDelegate());
  planeSource_ = std::move(planes);
  decoderTool_ = std::move(tool);
  return QV_STATUS_SUCCESS;
}

// The decode entries are the MG3 stage's guards: the plane source, the plane store and the decoder tool
// behind them are MG3 decoding objects, whose allocations answer QV_STATUS_MG3_OUT_OF_MEMORY.
QVStatusCode MG3SingleImageReader::beginDecode(const QVIScene &scene) {
  return qvGuarded(QV_STATUS_MG3_OUT_OF_MEMORY, [&]() -> QVStatusCode {
    QVStatusCode status = createDecoderTool();
    // The tool may date from an earlier scene, so a strip height changed since then is passed on
    // before the read begins.
    if (status == QV_STATUS_SUCCESS) status = decoderTool_->setStripHeight(getStripHeight());
    if (status == QV_STATUS_SUCCESS) status = decoderTool_->beginRead(scene);
    return status;
  });
}

QVStatusCode MG3SingleImageReader::decodeNextStrip(QVIRasterBuffer &buffer, const QVIScene &stripScene) {
  if (!decoderTool_) return QV_STATUS_MG3_BAD_REQUEST;
  return qvGuarded(QV_STATUS_MG3_OUT_OF_MEMORY,
                   [&]() -> QVStatusCode { return decoderTool_->readNextStrip(buffer, stripScene); });
}

QVStatusCode MG3SingleImageReader::endDecode() {
  // With no tool there is nothing to end, so this succeeds after a beginDecode that failed in
  // createDecoderTool.
  if (!decoderTool_) return QV_STATUS_SUCCESS;
  return qvGuarded(QV_STATUS_MG3_OUT_OF_MEMORY, [&]() -> QVStatusCode { return decoderTool_->endRead(); });
}

MG3Shortfall MG3SingleImageReader::findShortfall() {
  // The status is dropped because the answer is in shortfall_, which createDecoderTool fills when
  // the plane source fails to initialise. An existing tool means that set-up has already passed.
  if (!decoderTool_) qvGuarded(QV_STATUS_MG3_OUT_OF_MEMORY, [&]() -> QVStatusCode { return createDecoderTool(); });
  return shortfall_;
}

const MG3ImageInfo *MG3SingleImageReader::getImageInfo() const {
  return imageSource_ ? imageSource_->getImageInfo() : nullptr;
}

bool MG3SingleImageReader::hasPlaneValues() const {
  const MG3ImageInfo *info = getImageInfo();
  return info && info->hasPlaneValues();
}

uint16_t MG3SingleImageReader::getSubblockSize() const {
  const MG3ImageInfo *info = getImageInfo();
  return info ? info->getSubblockSize() : 0;
}

bool MG3SingleImageReader::hasMG2Image() const { return container_ && container_->hasMG2Image(); }

bool MG3SingleImageReader::isComposite() const { return container_ && container_->isComposite(); }

}  // namespace Quovane
