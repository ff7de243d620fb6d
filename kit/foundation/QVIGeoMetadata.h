// The kit's translations of an image's coordinate-system metadata: an EPSG code or an internal
// projection description into WKT through GDAL, and GeoTIFF key items to and from the GeoTIFF tags of a
// QVTiffDirectory through libgeotiff. Every WKT handed out is a new array that the caller frees with
// delete[]; it is null unless the function succeeds.
#pragma once

#include <cstdint>

#include "QVIProjectionRecord.h"
#include "QVStatus.h"

namespace Quovane {

namespace QVIGeoMetadata {

QVStatusCode epsgToWkt(uint16_t code, char **wkt);
// Either record may be null; without both there is nothing to translate.
QVStatusCode projectionToWkt(const QVIProjectionRecord *projection, const QVIMapInfoRecord *mapInfo,
                             char **wkt);

}  // namespace QVIGeoMetadata
}  // namespace Quovane
