// The kit's translations of an image's coordinate-system metadata: an EPSG code or an internal
// projection description into WKT through GDAL, and GeoTIFF key items to and from the GeoTIFF tags of a
// QVTiffDirectory through libgeotiff. Every WKT handed out is a new array that the caller frees with
// delete[]; it is null unless the function succeeds.
#pragma once

#include <cstdint>

#include "QVIGeoMetadataItems.h"
#include "QVIProjectionRecord.h"
#include "QVIOStreamInf.h"
#include "QVStatus.h"
#include "QVTiffDirectory.h"

namespace Quovane {

class QVIMetadataDatabase;

namespace QVIGeoMetadata {

QVStatusCode removeEpsgCode(QVIMetadataDatabase &database);
QVStatusCode epsgMetadataToWkt(const QVIMetadataDatabase &database, char **wkt);
QVStatusCode epsgToWkt(uint16_t code, char **wkt);

QVStatusCode removeInternalProjection(QVIMetadataDatabase &database);
QVStatusCode internalProjectionToWkt(const QVIMetadataDatabase &database, char **wkt);
// Either record may be null; without both there is nothing to translate.
QVStatusCode projectionToWkt(const QVIProjectionRecord *projection, const QVIMapInfoRecord *mapInfo, char **wkt);

QVStatusCode removeGeoTiffKeys(QVIMetadataDatabase &database);
QVStatusCode removeAllGeoMetadata(QVIMetadataDatabase &database);
// No GeoTIFF definition turns into WKT in this system: once the keys are read the answer is
// QV_STATUS_FAILURE, without WKT.
QVStatusCode keysToWkt(QVTiffDirectory &directory, char **wkt);
// Sets no keys from the WKT in this system and writes the handle's keys back into the directory.
QVStatusCode wktToKeys(const char *wkt, QVTiffDirectory &directory);
QVStatusCode keysToMetadata(QVTiffDirectory &directory, QVIMetadataDatabase &database);
QVStatusCode metadataToKeys(const QVIMetadataDatabase &database, QVTiffDirectory &directory);
QVStatusCode geoTiffMetadataToWkt(const QVIMetadataDatabase &database, char **wkt);
QVStatusCode wktToMetadata(const char *wkt, QVIMetadataDatabase &database);
// Writes a 1 x 1 little-endian TIFF carrying the geo tags into an empty stream; nothing when the
// metadata yields no geo tag.
QVStatusCode metadataToTiffDirectory(const QVIMetadataDatabase &database, QVIOStreamInf &stream);

}  // namespace QVIGeoMetadata
}  // namespace Quovane
