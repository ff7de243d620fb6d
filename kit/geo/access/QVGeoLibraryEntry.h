// What the coordinate-system library (kit/geo, built as qvgeo.so) offers the kit: one C function that
// turns the metadata of one route into a WKT text, and the names by which the kit finds the library and
// that function. Both sides are built from the same sources, so the database crosses as it is.
#pragma once

#include <cstdint>

#include "QVStatus.h"

namespace Quovane {

class QVIMetadataDatabase;

// The ways an image's metadata may describe its coordinate system.
enum QVGeoRoute : uint32_t {
  QV_GEO_ROUTE_GEOTIFF_KEYS = 0,
  QV_GEO_ROUTE_EPSG_CODE = 1,
  QV_GEO_ROUTE_INTERNAL_PROJECTION = 2,
};

// The WKT text of the route as a new array that the caller frees with delete[]; null unless the
// translation succeeds.
using QVGeoMetadataToWkt = QVStatusCode (*)(uint32_t route, const QVIMetadataDatabase *database, char **wkt);

// Beside the module that holds the kit.
constexpr char kGeoLibraryFileName[] = "qvgeo.so";
constexpr char kGeoMetadataToWktSymbol[] = "qvGeoMetadataToWkt";

}  // namespace Quovane

extern "C" Quovane::QVStatusCode qvGeoMetadataToWkt(uint32_t route, const Quovane::QVIMetadataDatabase *database,
                                                    char **wkt);
