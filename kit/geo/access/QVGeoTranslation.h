// The kit's one interface to its coordinate-system translation. Whether a route applies is read from
// the metadata alone; the translation itself is the work of the GDAL and libgeotiff library, which is
// loaded the first time it is asked for, so that an image without such metadata never loads GDAL.
#pragma once

#include "QVGeoLibraryEntry.h"
#include "QVIMetadataDatabase.h"
#include "QVStatus.h"

namespace Quovane {
namespace QVGeoTranslation {

// The database holds the items the route reads.
bool applies(QVGeoRoute route, const QVIMetadataDatabase &database);

// The route's WKT text as a new array that the caller frees with delete[], null unless it succeeds.
// Without the library the answer is what the route answers when no WKT comes out of it:
// QV_STATUS_WKT_FROM_EPSG_FAILED for the EPSG code, QV_STATUS_FAILURE for the others; a library that
// memory kept from loading answers QV_STATUS_OUT_OF_MEMORY.
QVStatusCode toWkt(QVGeoRoute route, const QVIMetadataDatabase &database, char **wkt);

}  // namespace QVGeoTranslation
}  // namespace Quovane
