/*
 * Answers from the metadata whether a route applies, and hands the translation itself to the
 * function of the loaded library. toWkt does not call applies, so a caller that wants to avoid the
 * load must ask applies first.
 */
#include "QVGeoTranslation.h"

#include <new>

#include "QVGeoLibrary.h"
#include "QVIGeoMetadataItems.h"

namespace Quovane {
namespace QVGeoTranslation {

bool applies(QVGeoRoute route, const QVIMetadataDatabase &database) {
  switch (route) {
    case QV_GEO_ROUTE_GEOTIFF_KEYS:
      return QVIGeoMetadata::hasGeoTiffKeys(database);
    case QV_GEO_ROUTE_EPSG_CODE:
      return QVIGeoMetadata::hasEpsgCode(database);
    case QV_GEO_ROUTE_INTERNAL_PROJECTION:
      return QVIGeoMetadata::hasInternalProjection(database);
  }
  // Reached by a value outside the enumeration.
  return false;
}

QVStatusCode toWkt(QVGeoRoute route, const QVIMetadataDatabase &database, char **wkt) {
  *wkt = nullptr;
  QVGeoMetadataToWkt translate;
  try {
    translate = QVGeoLibrary::metadataToWkt();
  } catch (const std::bad_alloc &) {
    return QV_STATUS_OUT_OF_MEMORY;
  }
  if (translate == nullptr) return route == QV_GEO_ROUTE_EPSG_CODE ? QV_STATUS_WKT_FROM_EPSG_FAILED : QV_STATUS_FAILURE;
  return translate(route, &database, wkt);
}

}  // namespace QVGeoTranslation
}  // namespace Quovane
