// The kit when its coordinate-system library cannot be loaded: every route that applies answers the
// status of a failed translation without a text, the kit says once on stderr what it could not load,
// and a placed image keeps its placement without a coordinate-system text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "GeoRouteMetadata.h"
#include "interface/MrSIDImageReaderInterface.h"
#include "QVGeoTranslation.h"
#include "QVIGeoCoord.h"

using namespace Quovane;

TEST(GeoLibraryAbsent, RoutesAnswerAFailedTranslationAndTheKitSaysSoOnce) {
  const QVStatusCode failed[] = {QV_STATUS_FAILURE, QV_STATUS_WKT_FROM_EPSG_FAILED, QV_STATUS_FAILURE};
  const std::vector<georoutes::RouteCase> cases = georoutes::routeCases();
  testing::internal::CaptureStderr();
  for (int pass = 0; pass < 2; ++pass)
    for (const georoutes::RouteCase &c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_TRUE(QVGeoTranslation::applies(c.route, c.database));
      char *wkt = reinterpret_cast<char *>(1);
      EXPECT_EQ(QVGeoTranslation::toWkt(c.route, c.database, &wkt), failed[c.route]);
      EXPECT_EQ(wkt, nullptr);
    }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("qvgeo.so"), std::string::npos) << said;
}

TEST(GeoLibraryAbsent, PlacementStaysWithoutText) {
  for (const georoutes::RouteCase &c : georoutes::routeCases()) {
    SCOPED_TRACE(c.name);
    QVIGeoCoord geo;
    bool found = false;
    ASSERT_EQ(MrSIDImageReaderInterface::loadGeoCoord(c.database, geo, found), QV_STATUS_SUCCESS);
    EXPECT_TRUE(found);
    EXPECT_DOUBLE_EQ(geo.getX(), 500000);
    EXPECT_DOUBLE_EQ(geo.getY(), 4100000);
    EXPECT_DOUBLE_EQ(geo.getXRes(), 30);
    EXPECT_EQ(geo.getWKT(), nullptr);
  }
}
