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

// What GDAL, PROJ and libgeotiff say of a system they do not know stays off stderr, and the route fails
// as it would without the message: a projected system code of no table, in GeoTIFF keys (libgeotiff
// asks PROJ) and as an EPSG code (GDAL asks PROJ).
TEST(GeoTranslation, UnknownSystemsWriteNothingToStderr) {
  std::vector<georoutes::RouteCase> cases(2);
  cases[0].name = "GeoTIFF keys";
  cases[0].route = QV_GEO_ROUTE_GEOTIFF_KEYS;
  georoutes::u16(cases[0].database, "GEOTIFF_NUM::1024::GTModelTypeGeoKey", 1);
  georoutes::u16(cases[0].database, "GEOTIFF_NUM::3072::ProjectedCSTypeGeoKey", 12345);
  cases[1].name = "EPSG code";
  cases[1].route = QV_GEO_ROUTE_EPSG_CODE;
  georoutes::u16(cases[1].database, "GEO::ProjectedCSTypeGeoKey", 12345);
  georoutes::u16(cases[1].database, "GEO::HORIZONTAL_DATUM", 6269);
  georoutes::u16(cases[1].database, "IMAGE::HORIZONTAL_UNITS", 9001);
  const QVStatusCode expected[] = {QV_STATUS_FAILURE, QV_STATUS_WKT_FROM_EPSG_FAILED};
  for (const georoutes::RouteCase &c : cases) {
    SCOPED_TRACE(c.name);
    char *raw = nullptr;
    testing::internal::CaptureStderr();
    const QVStatusCode status = QVGeoTranslation::toWkt(c.route, c.database, &raw);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::unique_ptr<char[]> wkt(raw);
    EXPECT_EQ(status, expected[c.route]);
    EXPECT_EQ(wkt, nullptr);
  }
}
