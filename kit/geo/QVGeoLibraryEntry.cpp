// The library's entry for the kit: a route's metadata to WKT through the translations below.
#include "QVGeoLibraryEntry.h"

#include "QVGdalSettings.h"
#include "QVIGeoMetadata.h"

extern "C" Quovane::QVStatusCode qvGeoMetadataToWkt(uint32_t route, const Quovane::QVIMetadataDatabase *database,
                                                    char **wkt) {
  using namespace Quovane;
  *wkt = nullptr;
  QVGdalSettings::sayProblemsOnce();
  switch (route) {
    case QV_GEO_ROUTE_GEOTIFF_KEYS:
      return QVIGeoMetadata::geoTiffMetadataToWkt(*database, wkt);
    case QV_GEO_ROUTE_EPSG_CODE:
      return QVIGeoMetadata::epsgMetadataToWkt(*database, wkt);
    case QV_GEO_ROUTE_INTERNAL_PROJECTION:
      return QVIGeoMetadata::internalProjectionToWkt(*database, wkt);
  }
  return QV_STATUS_FAILURE;
}
