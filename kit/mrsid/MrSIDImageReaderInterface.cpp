/*
 * Places an image from its metadata. The geo object reads its own placement first; only when that
 * is found without a WKT does a table of routes run, in order, until one yields text. A route that
 * applies but yields nothing leaves the next to try, and the call still succeeds.
 */
#include "MrSIDImageReaderInterface.h"

#include <memory>

#include "QVIGeoCoord.h"
#include "QVIGeoMetadata.h"
#include "QVIMetadataDatabase.h"

namespace Quovane {

namespace {

using WktBuilder = QVStatusCode (*)(const QVIMetadataDatabase &, char **);

struct WktRoute {
  bool (*applies)(const QVIMetadataDatabase &);
  WktBuilder build;
};

}  // namespace

QVStatusCode MrSIDImageReaderInterface::loadGeoCoord(const QVIMetadataDatabase &database, QVIGeoCoord &geo, bool &found) {
  const QVStatusCode status = geo.readFromMetadata(database, found);
  if (status != QV_STATUS_SUCCESS) return status;
  if (!found || geo.getWKT() != nullptr) return QV_STATUS_SUCCESS;

  static const WktRoute routes[] = {
      {QVIGeoMetadata::hasGeoTiffKeys, QVIGeoMetadata::geoTiffMetadataToWkt},
      {QVIGeoMetadata::hasEpsgCode, QVIGeoMetadata::epsgMetadataToWkt},
      {QVIGeoMetadata::hasInternalProjection, QVIGeoMetadata::internalProjectionToWkt},
  };
  for (const WktRoute &route : routes) {
    if (!route.applies(database)) continue;
    char *text = nullptr;
    const QVStatusCode built = route.build(database, &text);
    // Owns the text before the status is looked at, so it is freed whether or not the route
    // succeeded.
    std::unique_ptr<char[]> wkt(text);
    if (built == QV_STATUS_SUCCESS && wkt) {
      geo.setWKT(wkt.get());
      break;
    }
  }
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
