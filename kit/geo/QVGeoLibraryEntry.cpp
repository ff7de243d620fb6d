// The library's entry for the kit: a route's metadata to WKT through the translations below.
#include "QVGeoLibraryEntry.h"

#include "QVGdalMessages.h"
#include "QVGdalSettings.h"
#include "QVIGeoMetadata.h"
#include "QVMutexGuard.h"

namespace {

Quovane::QVStatusCode translate(uint32_t route, const Quovane::QVIMetadataDatabase &database, char **wkt) {
  using namespace Quovane;
  switch (route) {
    case QV_GEO_ROUTE_GEOTIFF_KEYS:
      return QVIGeoMetadata::geoTiffMetadataToWkt(database, wkt);
    case QV_GEO_ROUTE_EPSG_CODE:
      return QVIGeoMetadata::epsgMetadataToWkt(database, wkt);
    case QV_GEO_ROUTE_INTERNAL_PROJECTION:
      return QVIGeoMetadata::internalProjectionToWkt(database, wkt);
  }
  return QV_STATUS_FAILURE;
}

}  // namespace

extern "C" Quovane::QVStatusCode qvGeoMetadataToWkt(uint32_t route, const Quovane::QVIMetadataDatabase *database,
                                                    char **wkt) {
  using namespace Quovane;
  *wkt = nullptr;
  const QVMutexGuard hold(QVMutex::getGdalMutex());
  // The settings' own check words its memory failures itself: only the translation's say its status.
  QVGdalSettings::sayProblemsOnce();
  QVGdalMessages::forgetMemory();
  const QVStatusCode status = translate(route, *database, wkt);
  // A translation that failed while the libraries told of memory that ran out failed for memory.
  return status != QV_STATUS_SUCCESS && QVGdalMessages::toldOfMemory() ? QV_STATUS_OUT_OF_MEMORY : status;
}
