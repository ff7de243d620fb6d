#include "interface/MrSIDImageReaderInterface.h"

#include <memory>

#include "MrSIDLastError.h"
#include "QVGeoTranslation.h"
#include "QVIGeoCoord.h"

namespace Quovane {

QVStatusCode MrSIDImageReaderInterface::loadGeoCoord(const QVIMetadataDatabase &database, QVIGeoCoord &geo, bool &found,
                                                     bool *lostToMemory) {
  const QVStatusCode status = geo.readFromMetadata(database, found);
  if (status != QV_STATUS_SUCCESS) return status;
  if (!found || geo.getWKT() != nullptr) return QV_STATUS_SUCCESS;

  static const QVGeoRoute routes[] = {QV_GEO_ROUTE_GEOTIFF_KEYS, QV_GEO_ROUTE_EPSG_CODE,
                                      QV_GEO_ROUTE_INTERNAL_PROJECTION};
  for (const QVGeoRoute route : routes) {
    if (!QVGeoTranslation::applies(route, database)) continue;
    char *text = nullptr;
    const QVStatusCode built = QVGeoTranslation::toWkt(route, database, &text);
    std::unique_ptr<char[]> wkt(text);
    // A route that yields no text leaves the next one to try; memory that ran out is no such answer, and
    // the next route would need the same memory.
    if (MrSIDLastError::isOutOfMemory(built)) {
      if (lostToMemory) *lostToMemory = true;
      break;
    }
    if (built == QV_STATUS_SUCCESS && wkt) {
      geo.setWKT(wkt.get());
      break;
    }
  }
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
