// The kit's coordinate-system interface over the library this program links: each route applies to
// its own metadata only, and answers what the library's function of that route answers, WKT and all.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GdalTestData.h"
#include "GeoRouteMetadata.h"
#include "QVGeoTranslation.h"
#include "QVIGeoMetadata.h"

using namespace Quovane;

namespace {

using Translation = QVStatusCode (*)(const QVIMetadataDatabase &, char **);

Translation libraryFunction(QVGeoRoute route) {
  switch (route) {
    case QV_GEO_ROUTE_GEOTIFF_KEYS:
      return QVIGeoMetadata::geoTiffMetadataToWkt;
    case QV_GEO_ROUTE_EPSG_CODE:
      return QVIGeoMetadata::epsgMetadataToWkt;
    case QV_GEO_ROUTE_INTERNAL_PROJECTION:
      return QVIGeoMetadata::internalProjectionToWkt;
  }
  return nullptr;
}

}  // namespace

TEST(GeoTranslation, EachRouteAppliesToItsOwnMetadataOnly) {
  const std::vector<georoutes::RouteCase> cases = georoutes::routeCases();
  for (const georoutes::RouteCase &metadata : cases)
    for (const georoutes::RouteCase &route : cases)
      EXPECT_EQ(QVGeoTranslation::applies(route.route, metadata.database), route.route == metadata.route)
          << route.name << " on the metadata of " << metadata.name;
  EXPECT_FALSE(QVGeoTranslation::applies(QV_GEO_ROUTE_EPSG_CODE, QVIMetadataDatabase()));
}

TEST(GeoTranslation, AnswersAsTheLibrary) {
  const QVStatusCode expected[] = {QV_STATUS_FAILURE, QV_STATUS_SUCCESS, QV_STATUS_SUCCESS};
  const std::vector<georoutes::RouteCase> cases = georoutes::routeCases();
  for (const georoutes::RouteCase &c : cases) {
    SCOPED_TRACE(c.name);
    char *raw = reinterpret_cast<char *>(1);
    const QVStatusCode status = QVGeoTranslation::toWkt(c.route, c.database, &raw);
    std::unique_ptr<char[]> wkt(raw);
    char *directRaw = nullptr;
    EXPECT_EQ(status, libraryFunction(c.route)(c.database, &directRaw));
    std::unique_ptr<char[]> direct(directRaw);
    EXPECT_EQ(status, expected[c.route]);
    ASSERT_EQ(wkt == nullptr, direct == nullptr);
    if (wkt) {
      EXPECT_STREQ(wkt.get(), direct.get());
    }
    EXPECT_EQ(wkt != nullptr, status == QV_STATUS_SUCCESS);
  }
}
