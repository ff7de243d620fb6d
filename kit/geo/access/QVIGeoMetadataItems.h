// The metadata items through which an image describes its coordinate system (GeoTIFF key items, an
// EPSG code, an internal projection), and whether a database holds each kind. The kit asks these before
// it loads any GDAL: an image that holds none of them needs no coordinate-system library.
#pragma once

#include "QVIMetadataDatabase.h"

namespace Quovane {
namespace QVIGeoMetadata {

constexpr char kGeoTiffNumPrefix[] = "GEOTIFF_NUM::";
constexpr char kGeoTiffCharPrefix[] = "GEOTIFF_CHAR::";

constexpr char kProjectedCsType[] = "GEO::ProjectedCSTypeGeoKey";
constexpr char kHorizontalDatum[] = "GEO::HORIZONTAL_DATUM";
constexpr char kImageHorizontalUnits[] = "IMAGE::HORIZONTAL_UNITS";

constexpr char kProjectionName[] = "IMG::PROJECTION:NAME";
constexpr char kUnits[] = "IMG::HORIZONTAL_UNITS";
constexpr char kProjectionType[] = "IMG::PROJECTION:TYPE";
constexpr char kProjectionNumber[] = "IMG::PROJECTION:NUMBER";
constexpr char kZone[] = "IMG::PROJECTION:ZONE";
constexpr char kParameters[] = "IMG::PROJECTION:PARAMETERS";
constexpr char kSpheroidName[] = "IMG::SPHEROID:NAME";
constexpr char kSemiMajor[] = "IMG::SPHEROID:SEMI_MAJOR_AXIS";
constexpr char kSemiMinor[] = "IMG::SPHEROID:SEMI_MINOR_AXIS";
constexpr char kEccentricity[] = "IMG::SPHEROID:ECCENTRICITY_SQUARED";
constexpr char kRadius[] = "IMG::SPHEROID:RADIUS";

// The name begins with "GEOTIFF_NUM::" or "GEOTIFF_CHAR::".
bool isGeoTiffKeyItem(const char *name);

// Some item is a GeoTIFF key item.
bool hasGeoTiffKeys(const QVIMetadataDatabase &database);
// Any one of the EPSG route's three items is present.
bool hasEpsgCode(const QVIMetadataDatabase &database);
// The projection name and units are present, or every item of a projection record is.
bool hasInternalProjection(const QVIMetadataDatabase &database);

}  // namespace QVIGeoMetadata
}  // namespace Quovane
