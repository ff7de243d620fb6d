// What every MrSID reader of the kit answers besides being an image stage: the memory and stream usage
// its caller chose, its number of resolution levels and the version bytes of its file; and the one way
// the image readers place an image from its metadata.
#pragma once

#include <cstdint>

#include "QVStatus.h"

namespace Quovane {

class QVIGeoCoord;
class QVIMetadataDatabase;

class MrSIDImageReaderInterface {
 public:
  // Memory usage: 1 automatic, 2 partial, 3 and 4 full decoding memory. Stream usage: 2 keeps the file
  // stream open between reads; any other value (the host's road uses 3) lets it be closed between uses.
  enum : int32_t { kMemoryAutomatic = 1, kMemoryPartial = 2, kMemoryFull = 3, kMemoryKeepAll = 4 };
  enum : int32_t { kStreamKeepOpen = 2, kStreamOpenedPerUse = 3 };

  virtual ~MrSIDImageReaderInterface() = default;
  // Resolution levels below full size.
  virtual uint8_t getNumLevels() const = 0;
  // The levels below full size that the decoder makes, from the finest: all of them unless the coarsest
  // are too small for it.
  virtual uint8_t getNumDecodedLevels() const { return getNumLevels(); }
  // Whether the decoder makes the image at full size at all; when it does not, it makes no level.
  virtual bool decodesFullSize() const { return true; }
  virtual void getVersion(uint8_t &major, uint8_t &minor, uint8_t &revision, uint8_t &extra) const = 0;

  QVStatusCode setUsage(int32_t memoryUsage, int32_t streamUsage) {
    memoryUsage_ = memoryUsage;
    streamUsage_ = streamUsage;
    return QV_STATUS_SUCCESS;
  }
  int32_t getMemoryUsage() const { return memoryUsage_; }
  int32_t getStreamUsage() const { return streamUsage_; }

  // Whether memory kept a coordinate-system text from the image (the library's load or a translation
  // ran out): its rows are whole, but its placement is less than the file gives.
  bool lostGeoTextToMemory() const { return geoTextLost_; }

  // Found false when the metadata holds no IMAGE::XY_ORIGIN; then no coordinate-system text is sought.
  // A WKT already in the metadata stays; otherwise the first text that the GeoTIFF keys, the EPSG code
  // or the internal projection yields is attached. A translation that fails is not reported; one that
  // memory kept from an answer sets lostToMemory, when given.
  static QVStatusCode loadGeoCoord(const QVIMetadataDatabase &database, QVIGeoCoord &geo, bool &found,
                                   bool *lostToMemory = nullptr);

 protected:
  void markGeoTextLostToMemory() { geoTextLost_ = true; }

 private:
  int32_t memoryUsage_ = kMemoryAutomatic;
  int32_t streamUsage_ = 0;
  bool geoTextLost_ = false;
};

}  // namespace Quovane
