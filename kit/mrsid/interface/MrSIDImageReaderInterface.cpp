#include "interface/MrSIDImageReaderInterface.h"

#include <memory>

#include "QVGeoTranslation.h"
#include "QVIGeoCoord.h"

namespace Quovane {

QVStatusCode MrSIDImageReaderInterface::loadGeoCoord(const QVIMetadataDatabase &database, QVIGeoCoord &geo,
                                                     bool &found) {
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
    if (built == QV_STATUS_SUCCESS && wkt) {
      geo.setWKT(wkt.get());
      break;
    }
  }
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
