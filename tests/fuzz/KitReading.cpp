#include "KitReading.h"

#include <cstdlib>

#include "MrSIDImageReader.h"
#include "QVIGeoCoord.h"
#include "QVIGeoUtils.h"
#include "QVIMetadataClassicalReader.h"
#include "QVIMetadataDatabase.h"
#include "mg2/MG2Band.h"
#include "mg2/MG2BlockIterator.h"
#include "mg2/MG2FileDBInfo.h"
#include "mg2/MG2Format.h"
#include "mg2/MG2StreamIO.h"

using namespace Quovane;

namespace {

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
        band->readCodeBlock(c, data);
      }
    }
  }
}

// The metadata block follows FF D1 at the header's offset.
void readMG2Metadata(QVIOStreamInf &stream, uint32_t offset) {
  uint8_t marker[2];
  if (offset == 0 || !MG2StreamIO::seekTo(stream, offset) || !MG2StreamIO::readExact(stream, marker, 2) ||
      marker[0] != MG2Format::kMarkerLead || marker[1] != MG2Format::kMetadataBlockMarker)
    return;
  readClassicalMetadata(stream);
}

}  // namespace

void useGdalData() {
  const char *data = std::getenv("GDAL_DATA");
  QVIGeoUtils::setGdalData(data ? data : VELIM_GDAL_DATA);
}

void readClassicalMetadata(QVIOStreamInf &stream) {
  QVIMetadataDatabase database;
  QVIMetadataClassicalReader(database, stream).read();
  QVIGeoCoord geo;
  bool found = false;
  MrSIDImageReader::loadGeoCoord(database, geo, found);
}

void readMG2File(QVIOStreamInf &stream) {
  MG2FileDBInfo database(stream, true, true, false);
  if (database.initialize() != QV_STATUS_SUCCESS) return;
  uint32_t width, height;
  for (int32_t level = -1; level <= int32_t(database.getNumLevels()) + 1; ++level)
    database.getSizeAtLevel(level, width, height);
  // The strip decode joins here once the generation-2 decoder exists: decode the first strips of the
  // image at level 0 and at the coarsest level, as the MrSID reader's beginDecode and decodeNextStrip do.
  for (uint32_t s = 0; s < database.getNumSubbands(); ++s) {
    MG2SubbandInfo *subband = database.getSubbandInfo(s);
    if (subband == nullptr) continue;
    database.getSubbandSize(s, width, height);
    readBlocks(*subband, MG2Rect{0, 0, int32_t(width) - 1, int32_t(height) - 1});
  }
  readMG2Metadata(stream, database.getMetadataOffset());
}
