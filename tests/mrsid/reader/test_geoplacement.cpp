/*
 * Runs a table of metadata sets through loadGeoCoord and checks whether a placement is found and
 * which coordinate-system text it carries. Each case fills an empty database through the small
 * helpers, and one loop loads and compares it. Including GdalData.h is enough to register the
 * environment that the EPSG cases rely on for their text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ogr_spatialref.h>

#include "GdalData.h"
#include "interface/MrSIDImageReaderInterface.h"
#include "QVIGeoCoord.h"
#include "QVIMetadataDatabase.h"
#include "QVIMetadataItem.h"

using namespace Quovane;

namespace {

// A failed ASSERT here returns from this helper only, so the test goes on with the item missing.
void u16(QVIMetadataDatabase &db, const char *name, uint16_t value) {
  ASSERT_EQ(db.addItem(QVIMetadataItem(name, QVI_METADATA_UINT16, &value)), QV_STATUS_SUCCESS);
}
void f64s(QVIMetadataDatabase &db, const char *name, std::vector<double> values) {
  ASSERT_EQ(
      db.addItem(QVIMetadataItem(name, QVI_METADATA_FLOAT64, values.data(), static_cast<uint32_t>(values.size()))),
      QV_STATUS_SUCCESS);
}
// An ASCII item takes an array of string pointers, hence the address of `value` for a single
// string.
void text(QVIMetadataDatabase &db, const char *name, const char *value) {
  ASSERT_EQ(db.addItem(QVIMetadataItem(name, QVI_METADATA_ASCII, &value)), QV_STATUS_SUCCESS);
}

void origin(QVIMetadataDatabase &db) {
  f64s(db, "IMAGE::XY_ORIGIN", {500000, 4100000});
  f64s(db, "IMAGE::X_RESOLUTION", {30});
  f64s(db, "IMAGE::Y_RESOLUTION", {-30});
}
// Only the projected code varies, so the case with code 1 also shows that datum and units alone
// yield no text.
void epsg(QVIMetadataDatabase &db, uint16_t code) {
  u16(db, "GEO::ProjectedCSTypeGeoKey", code);
  u16(db, "GEO::HORIZONTAL_DATUM", 6326);
  u16(db, "IMAGE::HORIZONTAL_UNITS", 9001);
}

// Gives -1 for text that does not parse and 0 when no code can be found, so neither can match an
// expected code such as 32611.
int epsgOf(const char *wkt) {
  OGRSpatialReference srs;
  if (srs.importFromWkt(wkt) != OGRERR_NONE) return -1;
  srs.AutoIdentifyEPSG();
  const char *code = srs.GetAuthorityCode(nullptr);
  return code != nullptr ? std::atoi(code) : 0;
}

}  // namespace

TEST(MrSIDGeoPlacement, MetadataToPlacementAndCoordinateSystem) {
  struct Case {
    const char *name;
    std::function<void(QVIMetadataDatabase &)> fill;
    bool found;
    int epsg;  // of the attached WKT; 0 for none
    const char *keptWkt;
  } cases[] = {
      {"no origin, EPSG items ignored", [](QVIMetadataDatabase &db) { epsg(db, 32611); }, false, 0, nullptr},
      {"origin only", [](QVIMetadataDatabase &db) { origin(db); }, true, 0, nullptr},
      {"EPSG code", [](QVIMetadataDatabase &db) { origin(db), epsg(db, 32611); }, true, 32611, nullptr},
      {"GeoTIFF keys fall through to the EPSG code",
       [](QVIMetadataDatabase &db) {
         origin(db), epsg(db, 32611);
         u16(db, "GEO::GTModelTypeGeoKey", 1);
       },
       true, 32611, nullptr},
      {"unknown EPSG code gives no text", [](QVIMetadataDatabase &db) { origin(db), epsg(db, 1); }, true, 0, nullptr},
      {"WKT in the metadata is kept",
       [](QVIMetadataDatabase &db) {
         origin(db), epsg(db, 32611);
         text(db, "IMAGE::WKT", "LOCAL_CS[\"kept\"]");
       },
       true, 0, "LOCAL_CS[\"kept\"]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QVIMetadataDatabase db;
    c.fill(db);
    QVIGeoCoord geo;
    // Starts as the opposite of the expected answer, so a loader that never sets it fails the
    // case.
    bool found = !c.found;
    ASSERT_EQ(MrSIDImageReaderInterface::loadGeoCoord(db, geo, found), QV_STATUS_SUCCESS);
    EXPECT_EQ(found, c.found);
    if (c.found) {
      EXPECT_DOUBLE_EQ(geo.getX(), 500000);
      EXPECT_DOUBLE_EQ(geo.getYRes(), -30);
    }
    // Tested before `epsg`, because the kept-text case has 0 there and would otherwise be expected
    // to have no text.
    if (c.keptWkt != nullptr) {
      ASSERT_NE(geo.getWKT(), nullptr);
      EXPECT_STREQ(geo.getWKT(), c.keptWkt);
    } else if (c.epsg != 0) {
      ASSERT_NE(geo.getWKT(), nullptr);
      EXPECT_EQ(epsgOf(geo.getWKT()), c.epsg);
    } else {
      EXPECT_EQ(geo.getWKT(), nullptr);
    }
  }
}
