// The one object the MrSID adapter opens for a file: it recognises the file, builds a reader per image
// and presents them as a single image stage. Here so far: the geo placement routine that both image
// readers share.
#pragma once

#include "MrSIDImageReaderInterface.h"
#include "QVIImageFilter.h"

namespace Quovane {

class QVIGeoCoord;
class QVIMetadataDatabase;

class MrSIDImageReader : public QVIImageFilter, public MrSIDImageReaderInterface {
 public:
  // Found false when the metadata holds no IMAGE::XY_ORIGIN; then no coordinate-system text is sought.
  // A WKT already in the metadata stays; otherwise the first text that the GeoTIFF keys, the EPSG code
  // or the internal projection yields is attached. A translation that fails is not reported.
  static QVStatusCode loadGeoCoord(const QVIMetadataDatabase &database, QVIGeoCoord &geo, bool &found);
};

}  // namespace Quovane
