// For the tests of the kit's coordinate-system interface: for each route, a metadata database that
// holds what the route reads, and the status the library's own function answers for it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "QVGeoLibraryEntry.h"
#include "QVIMetadataDatabase.h"
#include "QVIMetadataItem.h"

namespace georoutes {

struct RouteCase {
  const char *name;
  Quovane::QVGeoRoute route;
  Quovane::QVIMetadataDatabase database;
};

inline void add(Quovane::QVIMetadataDatabase &database, const Quovane::QVIMetadataItem &item) {
  EXPECT_EQ(database.addItem(item), Quovane::QV_STATUS_SUCCESS) << item.getName();
}
inline void u16(Quovane::QVIMetadataDatabase &database, const char *name, uint16_t value) {
  add(database, Quovane::QVIMetadataItem(name, Quovane::QVI_METADATA_UINT16, &value));
}
inline void f64s(Quovane::QVIMetadataDatabase &database, const char *name, std::vector<double> values) {
  add(database, Quovane::QVIMetadataItem(name, Quovane::QVI_METADATA_FLOAT64, values.data(),
                                         static_cast<uint32_t>(values.size())));
}
inline void text(Quovane::QVIMetadataDatabase &database, const char *name, const char *value) {
  add(database, Quovane::QVIMetadataItem(name, Quovane::QVI_METADATA_ASCII, &value));
}

// An image placed at (500000, 4100000) with 30 m pixels.
inline void placement(Quovane::QVIMetadataDatabase &database) {
  f64s(database, "IMAGE::XY_ORIGIN", {500000, 4100000});
  f64s(database, "IMAGE::X_RESOLUTION", {30});
  f64s(database, "IMAGE::Y_RESOLUTION", {-30});
}

// GeoTIFF keys of a projected system (UTM 17 north); an EPSG code (NAD83 / UTM 17 north); an internal
// projection (southern UTM zone 17 on Clarke 1866). Each database is placed too.
inline std::vector<RouteCase> routeCases() {
  std::vector<RouteCase> cases(3);
  cases[0].name = "GeoTIFF keys";
  cases[0].route = Quovane::QV_GEO_ROUTE_GEOTIFF_KEYS;
  u16(cases[0].database, "GEOTIFF_NUM::1024::GTModelTypeGeoKey", 1);
  u16(cases[0].database, "GEOTIFF_NUM::3072::ProjectedCSTypeGeoKey", 26917);
  cases[1].name = "EPSG code";
  cases[1].route = Quovane::QV_GEO_ROUTE_EPSG_CODE;
  u16(cases[1].database, "GEO::ProjectedCSTypeGeoKey", 26917);
  u16(cases[1].database, "GEO::HORIZONTAL_DATUM", 6269);
  u16(cases[1].database, "IMAGE::HORIZONTAL_UNITS", 9001);
  cases[2].name = "internal projection";
  cases[2].route = Quovane::QV_GEO_ROUTE_INTERNAL_PROJECTION;
  Quovane::QVIMetadataDatabase &projection = cases[2].database;
  text(projection, "IMG::PROJECTION:NAME", "UTM south");
  text(projection, "IMG::HORIZONTAL_UNITS", "meters");
  text(projection, "IMG::PROJECTION:TYPE", "Projected");
  u16(projection, "IMG::PROJECTION:NUMBER", 1);
  u16(projection, "IMG::PROJECTION:ZONE", 17);
  f64s(projection, "IMG::PROJECTION:PARAMETERS", {0, 0, 0, -1});
  text(projection, "IMG::SPHEROID:NAME", "Clarke 1866");
  f64s(projection, "IMG::SPHEROID:SEMI_MAJOR_AXIS", {6378206.4});
  f64s(projection, "IMG::SPHEROID:SEMI_MINOR_AXIS", {6356583.8});
  f64s(projection, "IMG::SPHEROID:ECCENTRICITY_SQUARED", {0.006768658});
  f64s(projection, "IMG::SPHEROID:RADIUS", {0});
  for (RouteCase &c : cases) placement(c.database);
  return cases;
}

}  // namespace georoutes
