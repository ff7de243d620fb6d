#include "KitReading.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <type_traits>

#include "MrSIDImageReader.h"
#include "interface/MrSIDImageReaderInterface.h"
#include "QVFilePath.h"
#include "QVIGeoCoord.h"
#include "QVIGeoUtils.h"
#include "QVIOFileStream.h"
#include "QVIMetadataClassicalReader.h"
#include "QVIMetadataDatabase.h"
#include "QVIRasterBuffer.h"
#include "QVIRef.h"
#include "QVIScene.h"
#include "mg2/MG2ImageReader.h"
#include "mg2/format/MG2Band.h"
#include "mg2/format/MG2BlockIterator.h"
#include "mg3/MG3SingleImageReader.h"

using namespace Quovane;

namespace {

// How the MrSID adapter opens files: automatic memory use, the stream opened for each use.
const int32_t kMemoryUsage = MrSIDImageReaderInterface::kMemoryAutomatic;
const int32_t kStreamOpenedPerUse = MrSIDImageReaderInterface::kStreamOpenedPerUse;
// A corner and an overview are enough to reach every decoding step; more only repeats them.
const int32_t kSceneSide = 64;
const uint32_t kStripRows = 16;
// Every decoding step is reached with subblocks of this many samples; more only repeat them.
const uint64_t kMostSubblockSamples = 256 * 256;

void readBlocks(MG2SubbandInfo &subband, const MG2Rect &area) {
  MG2BlockIterator blocks;
  for (QVStatusCode status = blocks.start(subband, area); status == QV_STATUS_SUCCESS && blocks.getBlock();
       status = blocks.next()) {
    const MG2Block &block = *blocks.getBlock();
    for (uint32_t b = 0; b < block.getNumBands(); ++b) {
      MG2Band *band = block.getBand(b);
      if (band == nullptr) continue;
      for (uint32_t c = 0; c < band->getCodeBlockCount(); ++c) {
        const uint8_t *data = nullptr;
        band->readCodeBlock(c, band->getCodeBlockLength(c) + 2, data);
      }
    }
  }
}

void readIndex(const MG2FileDBInfo &database) {
  for (uint32_t s = 0; s < database.getNumSubbands(); ++s) {
    MG2SubbandInfo *subband = database.getSubbandInfo(s);
    if (subband == nullptr) continue;
    uint32_t width, height;
    database.getSubbandSize(s, width, height);
    readBlocks(*subband, MG2Rect{0, 0, int32_t(width) - 1, int32_t(height) - 1});
  }
}

// Notes the status in the record, when there is one; answers it.
QVStatusCode note(ReadRecord *record, QVStatusCode status) {
  if (record) record->statuses.push_back(status);
  return status;
}

// Every sample of the buffer's window, band after band and row after row.
void noteSamples(ReadRecord *record, const QVIRasterBuffer &buffer) {
  if (!record) return;
  for (uint16_t b = 0; b < buffer.getNumBands(); ++b)
    for (uint32_t y = 0; y < buffer.getNumRows(); ++y) {
      const uint8_t *row = static_cast<const uint8_t *>(buffer.getWindowSamplePtr(0, y, b));
      record->samples.insert(record->samples.end(), row, row + size_t(buffer.getNumCols()) * buffer.getSampleSize(b));
    }
}

// The top-left corner at full resolution and the whole coarsest level, each at most kSceneSide square.
void decodeStrips(QVIImageStage &reader, ReadRecord *record) {
  const QVIPixel *pixel = reader.getPixelProps();
  if (pixel == nullptr) return;
  for (double magnification : {1.0, reader.getMinMagnification()}) {
    int32_t width = 0, height = 0;
    if (note(record, reader.getSizeAtMagnification(magnification, width, height)) != QV_STATUS_SUCCESS || width <= 0 ||
        height <= 0)
      continue;
    width = std::min(width, kSceneSide);
    height = std::min(height, kSceneSide);
    QVIRasterBuffer buffer(*pixel, uint32_t(width), uint32_t(height), nullptr);
    reader.setStripHeight(kStripRows);
    note(record, reader.readScene(QVIScene(0, 0, width, height, magnification), buffer));
    noteSamples(record, buffer);
  }
}

// A reader made by its factory, initialised, then read: its block index when it has one, then strips.
template <typename Reader, typename Initialize>
void openAndRead(ReadRecord *record, Initialize initialize) {
  QVIRef<Reader> reader;
  reader.adopt(Reader::create());
  if (!reader || note(record, initialize(*reader)) != QV_STATUS_SUCCESS) return;
  if constexpr (std::is_same_v<Reader, MG2ImageReader>) {
    if (reader->getDatabase() != nullptr) readIndex(*reader->getDatabase());
  }
  if constexpr (std::is_same_v<Reader, MG3SingleImageReader>) {
    if (decodesSlowlyByRight(reader->getSubblockSize(), reader->getWidth(), reader->getHeight())) return;
  }
  decodeStrips(*reader, record);
}

// Enough images to reach every reader a container has; more only repeat them.
const int kImages = 4;

void readEmbeddedMG2Image(MG3FileSimpleContainer &container, int32_t id, ReadRecord *record) {
  QVIOStreamInf *window = nullptr;
  if (note(record, container.getMG2ImageStream(id, window)) != QV_STATUS_SUCCESS) return;
  std::unique_ptr<QVIOStreamInf> owned(window);
  readMG2Image(*owned, record);
}

}  // namespace

bool decodesSlowlyByRight(uint64_t subblockSide, uint64_t width, uint64_t height) {
  return std::min(subblockSide, width) * std::min(subblockSide, height) > kMostSubblockSamples;
}

void useGdalData() {
  const char *data = std::getenv("GDAL_DATA");
  QVIGeoUtils::setGdalData(data ? data : VELIM_GDAL_DATA);
}

void readClassicalMetadata(QVIOStreamInf &stream) {
  QVIMetadataDatabase database;
  QVIMetadataClassicalReader(database, stream).read();
  QVIGeoCoord geo;
  bool found = false;
  MrSIDImageReaderInterface::loadGeoCoord(database, geo, found);
}

void readMG2Image(QVIOStreamInf &stream, ReadRecord *record) {
  openAndRead<MG2ImageReader>(record, [&](MG2ImageReader &reader) {
    return reader.initialize(&stream, nullptr, kMemoryUsage, kStreamOpenedPerUse);
  });
}

void readMG2File(const char *path, ReadRecord *record) {
  openAndRead<MG2ImageReader>(record, [&](MG2ImageReader &reader) {
    return reader.initializeFromFile(QVFilePath(path), false, kMemoryUsage, kStreamOpenedPerUse);
  });
}

void readMG3Image(MG3FileSimpleContainer &container, uint32_t imageIndex, ReadRecord *record) {
  openAndRead<MG3SingleImageReader>(record, [&](MG3SingleImageReader &reader) {
    return reader.initialize(&container, imageIndex, nullptr, kMemoryUsage, kStreamOpenedPerUse);
  });
}

void readMG3File(const char *path, ReadRecord *record) {
  QVIOFileStream stream;
  if (note(record, stream.initialize(path, "rb")) != QV_STATUS_SUCCESS) return;
  MG3FileSimpleContainer container(&stream, false);
  if (note(record, container.open()) != QV_STATUS_SUCCESS) return;
  int images = 0;
  for (const MG3ImageDesc &image : *container.getImageList()) {
    if (++images > kImages) break;
    if (image.kind == MG3ImageDesc::kMG3Image) readMG3Image(container, static_cast<uint32_t>(image.imageId), record);
    if (image.kind == MG3ImageDesc::kMG2Image) readEmbeddedMG2Image(container, image.imageId, record);
  }
}
