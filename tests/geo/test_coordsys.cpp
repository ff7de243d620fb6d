/*
 * Checks the translation of EPSG codes, projection records and metadata items into WKT, mostly by
 * parsing the text again with GDAL and comparing values, so that its exact wording does not
 * matter. The returned text belongs to the caller and is released with delete[], usually through
 * Wkt. Output pointers often start at a non-null dummy address, which shows that a failed call
 * really clears them. Several tests change process-wide state (the GDAL data folder, CPL_DEBUG,
 * PROJ_LIB, the memory flag of QVGdalMessages) and must put it back, because later tests run in
 * the same process.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <locale.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GdalTestData.h"
#include "QVGdalMessages.h"
#include "QVIGeoMetadata.h"
#include "QVIGeoUtils.h"
#include "QVIMetadataDatabase.h"
#include "QVIProjectionTables.h"
#include "QVNumericLocaleGuard.h"
#include "cpl_conv.h"
#include "cpl_error.h"
#include "ogr_spatialref.h"

using namespace Quovane;

namespace {

constexpr double kRadiansPerDegree = 1.0 / 57.29577951308232;

// The library's text comes from new[], so the plain delete of a default unique_ptr<char> would be
// undefined behaviour.
struct WktDeleter {
  void operator()(char *text) const { delete[] text; }
};
using Wkt = std::unique_ptr<char, WktDeleter>;

// The spatial reference a WKT describes, parsed back by GDAL.
std::unique_ptr<OGRSpatialReference> parse(const char *wkt) {
  // A failed import is recorded with EXPECT, since ASSERT cannot be used in a function that
  // returns a value. The caller still gets a non-null object, though its attributes may then be
  // missing.
  auto reference = std::make_unique<OGRSpatialReference>();
  EXPECT_EQ(reference->importFromWkt(wkt), OGRERR_NONE) << wkt;
  return reference;
}

// Axes left at 0 mean that the record gives no spheroid size; the tests then expect 6378137.0 as
// the semi-major axis. The parameter list fills the leading slots, so {0, 0, 0, -1} sets slot 3,
// and it must not be longer than the record's array.
QVIProjectionRecord record(int32_t number, std::vector<double> parameters = {}, double a = 0, double b = 0,
                           int32_t zone = 0) {
  QVIProjectionRecord r;
  r.number = number;
  r.zone = zone;
  r.projectionName = "file projection";
  r.spheroidName = "file spheroid";
  r.semiMajorAxis = a;
  r.semiMinorAxis = b;
  for (size_t i = 0; i < parameters.size(); ++i) r.parameters[i] = parameters[i];
  return r;
}

// A null unitName passes no map information at all, and mapProjection then has no effect.
QVStatusCode translate(const QVIProjectionRecord *projection, const char *unitName, Wkt &out,
                       const char *mapProjection = "map projection") {
  QVIMapInfoRecord mapInfo;
  mapInfo.projectionName = mapProjection;
  mapInfo.unitName = unitName;
  // The dummy address makes an output that was not written visible. The library must store either
  // its own text or null, because out takes ownership of whatever is left here.
  char *wkt = reinterpret_cast<char *>(1);
  const QVStatusCode status = QVIGeoMetadata::projectionToWkt(projection, unitName ? &mapInfo : nullptr, &wkt);
  // Resetting frees the text of the previous call, so a test can use one Wkt for many
  // translations.
  out.reset(wkt);
  return status;
}

// These axes differ from the default 6378137.0, so a result that ignored the record's spheroid
// would be noticed.
constexpr double kClarkeA = 6378206.4;
constexpr double kClarkeB = 6356583.8;

}  // namespace

TEST(CoordSysSetup, MissingGdalDataLeavesGdalUntouched) {
  // Looked up before the folder is changed, so that the last lines can restore a working one.
  const std::string saved = gdalDataDirectory();
  for (const char *setting : {static_cast<const char *>(nullptr), "/no/such/folder"}) {
    SCOPED_TRACE(setting != nullptr ? setting : "unset");
    QVIGeoUtils::setGdalData(setting);
    // The variable is also removed directly, so that the null case runs without any GDAL_DATA in
    // the environment.
    if (setting == nullptr) unsetenv("GDAL_DATA");
    EXPECT_EQ(QVIGeoUtils::checkGdalData(), QV_STATUS_GDAL_DATA_MISSING);
    char *wkt = nullptr;
    EXPECT_EQ(QVIGeoMetadata::epsgToWkt(4326, &wkt), QV_STATUS_GDAL_DATA_MISSING);
    EXPECT_EQ(wkt, nullptr);
    const QVIProjectionRecord utm = record(1);
    QVIMapInfoRecord mapInfo;
    EXPECT_EQ(QVIGeoMetadata::projectionToWkt(&utm, &mapInfo, &wkt), QV_STATUS_GDAL_DATA_MISSING);
    EXPECT_EQ(wkt, nullptr);
    EXPECT_EQ(QVIGeoUtils::userInputToWkt("EPSG:4326", &wkt), QV_STATUS_GDAL_DATA_MISSING);
    EXPECT_EQ(wkt, nullptr);
  }
  // The checks in the loop use EXPECT, so this restore runs even when one of them fails. Without
  // it the later tests would find no GDAL data.
  QVIGeoUtils::setGdalData(saved.c_str());
  EXPECT_EQ(QVIGeoUtils::checkGdalData(), QV_STATUS_SUCCESS);
}

TEST(CoordSysEpsg, CodesBecomeWkt) {
  char *raw = nullptr;
  ASSERT_EQ(QVIGeoMetadata::epsgToWkt(26917, &raw), QV_STATUS_SUCCESS);
  Wkt utm(raw);
  auto reference = parse(utm.get());
  EXPECT_TRUE(reference->IsProjected());
  EXPECT_STREQ(reference->GetAttrValue("PROJECTION"), SRS_PT_TRANSVERSE_MERCATOR);
  // UTM zone 17 has its central meridian at 17 * 6 - 183 = -81 degrees.
  EXPECT_DOUBLE_EQ(reference->GetProjParm(SRS_PP_CENTRAL_MERIDIAN), -81.0);
  EXPECT_STREQ(reference->GetAttrValue("DATUM"), "North_American_Datum_1983");

  ASSERT_EQ(QVIGeoMetadata::epsgToWkt(4326, &raw), QV_STATUS_SUCCESS);
  Wkt geographic(raw);
  EXPECT_TRUE(parse(geographic.get())->IsGeographic());

  // Code 1 names no coordinate system. The dummy address shows that the failure path writes null
  // instead of leaving the caller's pointer alone.
  raw = reinterpret_cast<char *>(1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(QVIGeoMetadata::epsgToWkt(1, &raw), QV_STATUS_WKT_FROM_EPSG_FAILED);
  // What GDAL says of the code is the kit's to keep, not GDAL's to print.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(raw, nullptr);
}

TEST(CoordSysProjection, EachFamilyKeepsItsParametersSpheroidAndUnits) {
  struct Parameter {
    const char *name;
    double value;
  };
  // Each row is one projection number with the result it must give. In the Albers row slots 2 and
  // 3 are the standard parallels, 4 the longitude, 5 the latitude and 6 the false easting. Slots
  // change meaning with the number: slot 2 is the scale factor for transverse Mercator, and in the
  // UTM row a -1 in slot 3 selects the south, hence the false northing of 10000000.
  const struct Row {
    const char *what;
    QVIProjectionRecord record;
    const char *unitName;
    const char *method;
    std::vector<Parameter> parameters;
    // Rows whose record has no axes expect 6378137.0; the Clarke rows expect their own value.
    double semiMajor;
    // Equal to unitName in every row, spelling and case included, because the unit name is carried
    // into the WKT as the file gives it.
    const char *linearUnit;
    // An unknown unit such as "parsecs" keeps its name but counts as one metre, so the translation
    // does not fail over it.
    double metres;
  } rows[] = {
      {"southern UTM on Clarke 1866",
       record(1, {0, 0, 0, -1}, kClarkeA, kClarkeB, 17),
       "meters",
       SRS_PT_TRANSVERSE_MERCATOR,
       {{SRS_PP_CENTRAL_MERIDIAN, -81}, {SRS_PP_FALSE_NORTHING, 10000000}},
       kClarkeA,
       "meters",
       1.0},
      {"Albers",
       record(3,
              {0, 0, 29.5 * kRadiansPerDegree, 45.5 * kRadiansPerDegree, -96 * kRadiansPerDegree,
               23 * kRadiansPerDegree, 1000, 2000},
              kClarkeA, kClarkeB),
       "m",
       SRS_PT_ALBERS_CONIC_EQUAL_AREA,
       {{SRS_PP_STANDARD_PARALLEL_1, 29.5},
        {SRS_PP_STANDARD_PARALLEL_2, 45.5},
        {SRS_PP_LATITUDE_OF_CENTER, 23},
        {SRS_PP_LONGITUDE_OF_CENTER, -96},
        {SRS_PP_FALSE_EASTING, 1000}},
       kClarkeA,
       "m",
       1.0},
      {"Lambert conformal conic",
       record(4,
              {0, 0, 33 * kRadiansPerDegree, 45 * kRadiansPerDegree, -97 * kRadiansPerDegree, 40 * kRadiansPerDegree}),
       "meter",
       SRS_PT_LAMBERT_CONFORMAL_CONIC_2SP,
       {{SRS_PP_STANDARD_PARALLEL_1, 33}, {SRS_PP_STANDARD_PARALLEL_2, 45}, {SRS_PP_CENTRAL_MERIDIAN, -97}},
       6378137.0,
       "meter",
       1.0},
      {"Mercator",
       record(5, {0, 0, 0, 0, 10 * kRadiansPerDegree, 0, 500}),
       "meters",
       SRS_PT_MERCATOR_1SP,
       {{SRS_PP_CENTRAL_MERIDIAN, 10}, {SRS_PP_FALSE_EASTING, 500}},
       6378137.0,
       "meters",
       1.0},
      {"transverse Mercator in feet",
       record(9, {0, 0, 0.9996, 0, -75 * kRadiansPerDegree, 38 * kRadiansPerDegree}),
       "FEET",
       SRS_PT_TRANSVERSE_MERCATOR,
       {{SRS_PP_SCALE_FACTOR, 0.9996}, {SRS_PP_CENTRAL_MERIDIAN, -75}, {SRS_PP_LATITUDE_OF_ORIGIN, 38}},
       6378137.0,
       "FEET",
       0.3048006096012192},
      {"sinusoidal",
       record(16, {0, 0, 0, 0, 20 * kRadiansPerDegree}),
       "km",
       SRS_PT_SINUSOIDAL,
       {{SRS_PP_LONGITUDE_OF_CENTER, 20}},
       6378137.0,
       "km",
       1000.0},
      {"van der Grinten",
       record(19, {0, 0, 0, 0, 30 * kRadiansPerDegree}),
       "yd",
       SRS_PT_VANDERGRINTEN,
       {{SRS_PP_CENTRAL_MERIDIAN, 30}},
       6378137.0,
       "yd",
       0.9144},
      {"Hotine oblique Mercator",
       record(20, {0, 0, 0.9999, 45 * kRadiansPerDegree, -86 * kRadiansPerDegree, 57 * kRadiansPerDegree, 0, 0, 0, 0, 0,
                   0, 1}),
       "parsecs",
       SRS_PT_HOTINE_OBLIQUE_MERCATOR,
       {{SRS_PP_AZIMUTH, 45}, {SRS_PP_SCALE_FACTOR, 0.9999}, {SRS_PP_LATITUDE_OF_CENTER, 57}},
       6378137.0,
       "parsecs",
       1.0},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    Wkt wkt;
    ASSERT_EQ(translate(&row.record, row.unitName, wkt), QV_STATUS_SUCCESS);
    auto reference = parse(wkt.get());
    EXPECT_TRUE(reference->IsProjected());
    EXPECT_STREQ(reference->GetAttrValue("PROJECTION"), row.method);
    // The tolerance allows for rounding on the way from degrees to radians, back to degrees and
    // through the text.
    for (const Parameter &p : row.parameters) EXPECT_NEAR(reference->GetProjParm(p.name), p.value, 1e-9) << p.name;
    EXPECT_DOUBLE_EQ(reference->GetSemiMajor(), row.semiMajor);
    // The record has no datum name, so its spheroid name is expected in that place.
    EXPECT_STREQ(reference->GetAttrValue("DATUM"), "file spheroid");
    // GDAL points this at a string held by the reference. It must not be freed and is valid only
    // while the reference lives.
    const char *unit = nullptr;
    EXPECT_DOUBLE_EQ(reference->GetLinearUnits(&unit), row.metres);
    EXPECT_STREQ(unit, row.linearUnit);
  }
}

TEST(CoordSysProjection, StatePlaneKeepsTheUnitNameAndNeedsAZone) {
  QVIProjectionRecord statePlane = record(2);
  // Zone 4101 is a stored code that resolves to a NAD83 state plane system. The unit is then
  // checked separately, since its name has to be the file's "feet" and not the one from GDAL's
  // definition.
  statePlane.zone = 4101;
  Wkt wkt;
  ASSERT_EQ(translate(&statePlane, "feet", wkt), QV_STATUS_SUCCESS);
  auto reference = parse(wkt.get());
  EXPECT_TRUE(reference->IsProjected());
  EXPECT_NE(std::string(reference->GetAttrValue("PROJCS")).find("NAD83"), std::string::npos);
  const char *unit = nullptr;
  EXPECT_NEAR(reference->GetLinearUnits(&unit), 0.3048006096012192, 1e-12);
  EXPECT_STREQ(unit, "feet");

  // An absent zone is no zone at all, not the first zone of the table without a stored code.
  statePlane.zone = 0;
  EXPECT_EQ(translate(&statePlane, "feet", wkt), QV_STATUS_FAILURE);
  // The Wkt held the successful text until the call above, so null shows that the failure replaced
  // it.
  EXPECT_EQ(wkt, nullptr);
}

TEST(CoordSysProjection, LocalAndGeographicDescriptions) {
  Wkt wkt;
  // Both numbers lead to a local system that takes its name from the record, not from the map
  // information.
  for (int32_t number : {15, 22}) {
    SCOPED_TRACE(number);
    const QVIProjectionRecord local = record(number);
    ASSERT_EQ(translate(&local, "feet", wkt), QV_STATUS_SUCCESS);
    auto reference = parse(wkt.get());
    EXPECT_TRUE(reference->IsLocal());
    EXPECT_STREQ(reference->GetAttrValue("LOCAL_CS"), "file projection");
    EXPECT_DOUBLE_EQ(reference->GetLinearUnits(), 0.3048006096012192);
  }

  QVIProjectionRecord internal = record(1);
  // The type flag outranks the number. Number 1 with zone 0 would otherwise be UTM without a zone,
  // which fails at the end of this test.
  internal.typeFlag = 1;
  ASSERT_EQ(translate(&internal, "km", wkt), QV_STATUS_SUCCESS);
  auto local = parse(wkt.get());
  EXPECT_TRUE(local->IsLocal());
  EXPECT_STREQ(local->GetAttrValue("LOCAL_CS"), "file projection");
  EXPECT_DOUBLE_EQ(local->GetLinearUnits(), 1000.0);

  // Without a record the map information alone is enough: its projection name becomes the name of
  // the local system and its unit is converted.
  ASSERT_EQ(translate(nullptr, "inches", wkt, "map projection"), QV_STATUS_SUCCESS);
  auto mapOnly = parse(wkt.get());
  EXPECT_TRUE(mapOnly->IsLocal());
  EXPECT_STREQ(mapOnly->GetAttrValue("LOCAL_CS"), "map projection");
  EXPECT_DOUBLE_EQ(mapOnly->GetLinearUnits(), 0.0254000508001);

  // Number 0 gives a geographic system, and the linear unit passed along does not turn it into a
  // projected one.
  const QVIProjectionRecord geographic = record(0, {}, kClarkeA, kClarkeB);
  ASSERT_EQ(translate(&geographic, "meters", wkt), QV_STATUS_SUCCESS);
  auto geo = parse(wkt.get());
  EXPECT_TRUE(geo->IsGeographic());
  EXPECT_DOUBLE_EQ(geo->GetSemiMajor(), kClarkeA);
  // WKT stores the semi-major axis and the inverse flattening, here about 294.98, so the
  // semi-minor axis is computed again when parsed and needs a tolerance.
  EXPECT_NEAR(geo->GetSemiMinor(), kClarkeB, 1e-6);

  // Equal axes make a sphere that GDAL can read back.
  const QVIProjectionRecord sphere = record(0, {}, 6370997.0, 6370997.0);
  // With equal axes a / (a - b) would divide by zero, so the sphere needs a case of its own. This
  // call also shows that a record works without map information.
  ASSERT_EQ(translate(&sphere, nullptr, wkt), QV_STATUS_SUCCESS);
  auto round = parse(wkt.get());
  EXPECT_DOUBLE_EQ(round->GetSemiMajor(), 6370997.0);
  EXPECT_DOUBLE_EQ(round->GetSemiMinor(), 6370997.0);

  char *raw = reinterpret_cast<char *>(1);
  // With neither a record nor map information there is nothing to translate, which is a failure
  // with a cleared output.
  EXPECT_EQ(QVIGeoMetadata::projectionToWkt(nullptr, nullptr, &raw), QV_STATUS_FAILURE);
  EXPECT_EQ(raw, nullptr);
  // GDAL accepts UTM zone 0 and then drops the projection; no zone gives no system at all.
  for (int32_t zone : {0, 61, -17}) {
    // UTM zones run from 1 to 60, so these values lie below, above and on the negative side. Each
    // must fail without printing anything.
    const QVIProjectionRecord badZone = record(1, {}, 0, 0, zone);
    testing::internal::CaptureStderr();
    EXPECT_EQ(translate(&badZone, "meters", wkt), QV_STATUS_FAILURE) << zone;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(wkt, nullptr);
  }
}

TEST(CoordSysTables, UnitsAndStatePlaneZones) {
  // Names match without regard to case. Plain feet are the US survey foot, while
  // "International_Foot" is exactly 0.3048. Unknown and null names fall back to 1.0, so callers
  // always get a usable factor.
  const struct {
    const char *name;
    double metres;
  } units[] = {{"FEET", 0.3048006096012192},
               {"feet", 0.3048006096012192},
               {"International_Foot", 0.3048},
               {"yd", 0.9144},
               {"indian_foot", 0.3047995142},
               {"parsecs", 1.0},
               {nullptr, 1.0}};
  for (const auto &u : units) EXPECT_DOUBLE_EQ(QVIProjectionTables::metresPerUnit(u.name), u.metres);
  // Each pair is a stored code and the zone it stands for. Code 0 and the unknown 9999 both give
  // 0, which means no zone.
  const int32_t zones[][2] = {{3101, 101}, {6051, 5201}, {6026, 5200}, {6426, 1703}, {0, 0}, {9999, 0}};
  for (const auto &z : zones) EXPECT_EQ(QVIProjectionTables::usgsZoneFromStoredCode(z[0]), z[1]) << z[0];
}

TEST(CoordSysLocale, NumericLocaleIsSwitchedForTheCallingThreadOnly) {
  // A zero argument makes uselocale report the thread's locale without changing it.
  const locale_t before = uselocale(static_cast<locale_t>(0));
  locale_t seenByOther = nullptr;
  {
    QVNumericLocaleGuard guard;
    ASSERT_EQ(guard.getStatus(), QV_STATUS_SUCCESS);
    EXPECT_NE(uselocale(static_cast<locale_t>(0)), before);
    EXPECT_STREQ(localeconv()->decimal_point, ".");
    // The thread is joined while the guard is still alive, so the value it records comes from the
    // time when the calling thread's locale is switched.
    std::thread([&] { seenByOther = uselocale(static_cast<locale_t>(0)); }).join();
  }
  EXPECT_EQ(seenByOther, LC_GLOBAL_LOCALE);
  // The guard's destructor has run at the end of the block and must have put back the very locale
  // object seen at the start.
  EXPECT_EQ(uselocale(static_cast<locale_t>(0)), before);
}

TEST(CoordSysConcurrency, ParallelTranslationsAgree) {
  char *raw = nullptr;
  ASSERT_EQ(QVIGeoMetadata::epsgToWkt(26917, &raw), QV_STATUS_SUCCESS);
  // The expected texts are made before any thread starts, so each parallel result is compared with
  // one produced without competition.
  const std::string expectedEpsg(raw);
  delete[] raw;
  const QVIProjectionRecord albers = record(3, {0, 0, 0.5, 0.8, -1.6, 0.4}, kClarkeA, kClarkeB);
  Wkt first;
  ASSERT_EQ(translate(&albers, "feet", first), QV_STATUS_SUCCESS);
  const std::string expectedAlbers(first.get());
  std::vector<std::thread> threads;
  // Each thread counts in its own element, so no lock is needed, and the gtest checks run on the
  // main thread after the joins.
  std::vector<int> mismatches(8, 0);
  for (int t = 0; t < 8; ++t) {
    // The index is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        char *text = nullptr;
        // The status is tested first, so a null text from a failed call is not compared with a
        // string. delete[] below accepts null.
        if (QVIGeoMetadata::epsgToWkt(26917, &text) != QV_STATUS_SUCCESS || expectedEpsg != text) ++mismatches[t];
        delete[] text;
        Wkt wkt;
        if (translate(&albers, "feet", wkt) != QV_STATUS_SUCCESS || expectedAlbers != wkt.get()) ++mismatches[t];
      }
    });
  }
  for (auto &thread : threads) thread.join();
  for (int m : mismatches) EXPECT_EQ(m, 0);
}

namespace {

// Copies the library's text into a string and frees the original. A failure is recorded and gives
// an empty string, so callers can go on.
std::string epsgWkt(uint16_t code) {
  char *raw = nullptr;
  EXPECT_EQ(QVIGeoMetadata::epsgToWkt(code, &raw), QV_STATUS_SUCCESS);
  std::string text = raw != nullptr ? raw : "";
  delete[] raw;
  return text;
}

// A valid system without an authority code, used for the lookup that finds no EPSG code and for
// reading a unit name.
const char kLocalWkt[] = "LOCAL_CS[\"site grid\",UNIT[\"foot\",0.3048]]";

}  // namespace

TEST(CoordSysUtils, WktToEpsgCode) {
  // Must outlive the table below, which keeps a pointer into this string.
  const std::string utm = epsgWkt(26917);
  // A valid text without an EPSG code succeeds with -1, while a malformed one fails, also with -1.
  // The status alone tells these apart.
  const struct {
    const char *wkt;
    QVStatusCode status;
    int32_t code;
  } cases[] = {
      {utm.c_str(), QV_STATUS_SUCCESS, 26917},
      {kLocalWkt, QV_STATUS_SUCCESS, -1},
      {"GEOGCS[\"no authority\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
       "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]]",
       QV_STATUS_SUCCESS, -1},
      {"no brackets at all", QV_STATUS_WKT_INVALID, -1},
      {"A_ROOT_KEYWORD_OF_31_CHARACTERS[\"x\"]", QV_STATUS_WKT_INVALID, -1},
      {"PROJCS[\"broken\"", QV_STATUS_WKT_INVALID, -1},
  };
  for (const auto &c : cases) {
    // Starting from 0, a value none of the rows expects, shows that the code is written in the
    // failing cases too.
    int32_t code = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(QVIGeoUtils::wktToEpsgCode(c.wkt, &code), c.status) << c.wkt;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(code, c.code) << c.wkt;
  }
  int32_t code = 0;
  EXPECT_EQ(QVIGeoUtils::wktToEpsgCode(nullptr, &code), QV_STATUS_NULL_ARGUMENT);
}

TEST(CoordSysUtils, NamesValidationAndComparison) {
  const std::string utm = epsgWkt(26917);
  char name[64];
  ASSERT_EQ(QVIGeoUtils::getWktName(utm.c_str(), name, sizeof name), QV_STATUS_SUCCESS);
  EXPECT_STREQ(name, "NAD83 / UTM zone 17N");
  // The size counts the terminator: 6 leaves room for the five characters of "NAD83". A longer
  // name is cut and still reported as success.
  ASSERT_EQ(QVIGeoUtils::getWktName(utm.c_str(), name, 6), QV_STATUS_SUCCESS);
  EXPECT_STREQ(name, "NAD83");
  char untouched[2] = {'x', 'y'};
  // A size of 0 leaves no room even for a terminator, so the buffer must stay as it was.
  ASSERT_EQ(QVIGeoUtils::getWktName(utm.c_str(), untouched, 0), QV_STATUS_SUCCESS);
  EXPECT_EQ(untouched[0], 'x');
  ASSERT_EQ(QVIGeoUtils::getWktUnitsName(kLocalWkt, name, sizeof name), QV_STATUS_SUCCESS);
  EXPECT_STREQ(name, "foot");
  ASSERT_EQ(QVIGeoUtils::getWktUnitsName(epsgWkt(4326).c_str(), name, sizeof name), QV_STATUS_SUCCESS);
  EXPECT_STREQ(name, "degree");
  testing::internal::CaptureStderr();
  EXPECT_EQ(QVIGeoUtils::getWktName("PROJCS[", name, sizeof name), QV_STATUS_WKT_INVALID);
  EXPECT_EQ(QVIGeoUtils::validateWkt("PROJCS["), QV_STATUS_WKT_INVALID);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(QVIGeoUtils::validateWkt(utm.c_str()), QV_STATUS_SUCCESS);
  // The two texts come from separate calls, so the comparison cannot pass merely because the
  // pointers are equal.
  EXPECT_TRUE(QVIGeoUtils::isSameWkt(utm.c_str(), epsgWkt(26917).c_str()));
  EXPECT_FALSE(QVIGeoUtils::isSameWkt(utm.c_str(), epsgWkt(26918).c_str()));
}

TEST(CoordSysUtils, ValidationMessagesAndDebugOptionRestored) {
  // Null stands for an option that was not set. Both starting states are tried because restoring
  // an unset option means clearing it, not storing some value.
  for (const char *before : {static_cast<const char *>(nullptr), "OFF"}) {
    CPLSetConfigOption("CPL_DEBUG", before);
    char *messages = nullptr;
    // The status is success although the text is malformed; what is wrong with it is told in the
    // messages, which the caller frees with delete[].
    EXPECT_EQ(QVIGeoUtils::validateWktWithMessages("GEOGCS[\"x\",DATUM[", &messages), QV_STATUS_SUCCESS);
    ASSERT_NE(messages, nullptr);
    EXPECT_GT(strlen(messages), 0u);
    delete[] messages;
    const char *after = CPLGetConfigOption("CPL_DEBUG", nullptr);
    if (before == nullptr) {
      EXPECT_EQ(after, nullptr);
    } else {
      EXPECT_STREQ(after, before);
    }
  }
  // Clears the option, which the last round leaves at "OFF", for the tests that follow.
  CPLSetConfigOption("CPL_DEBUG", nullptr);
}

// GDAL's reports go to the innermost scope of the thread, in order, and none to stderr.
TEST(CoordSysUtils, GdalMessagesAreCaughtByTheInnermostScope) {
  testing::internal::CaptureStderr();
  QVGdalMessages outer;
  CPLError(CE_Warning, CPLE_AppDefined, "first");
  {
    // While this scope lives it takes the thread's reports. When it ends, the outer scope receives
    // them again and does not get "inner" passed on.
    QVGdalMessages inner;
    CPLError(CE_Failure, CPLE_AppDefined, "inner");
    EXPECT_EQ(inner.getText(), "inner");
  }
  CPLError(CE_Failure, CPLE_AppDefined, "second");
  // Messages are joined with a line feed between them and none at the end.
  EXPECT_EQ(outer.getText(), "first\nsecond");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// PROJ says "Open of PATH failed" whatever kept SQLite from opening its database, and "Cannot find
// proj.db" whatever kept it from a look: memory only where the database is one that could be opened,
// else the file's own fault.
TEST(CoordSysUtils, ADatabaseThatDidNotOpenTellsMemoryOnlyWhereItCouldHave) {
  const std::string folder = testing::TempDir() + "coordsys_database_open";
  // Leftovers of an earlier run are removed first, since mkdir would fail on an existing folder.
  // The quotes keep a temporary path with spaces in one piece.
  ASSERT_EQ(system(("rm -rf '" + folder + "' && mkdir '" + folder + "'").c_str()), 0);
  // The explicit length of 16 keeps the zero byte that ends SQLite's signature; a plain literal
  // would stop before it. With 84 more bytes the file is as long as SQLite's 100-byte header.
  std::ofstream(folder + "/proj.db", std::ios::binary) << std::string("SQLite format 3\0", 16) << std::string(84, '\0');
  // As long as proj.db but with the wrong signature, so length alone does not make a file pass for
  // a database. The short file below has the right first letters and too few bytes.
  std::ofstream(folder + "/other.db", std::ios::binary) << std::string(100, 'x');
  std::ofstream(folder + "/short.db", std::ios::binary) << "SQLite";
  // Memory is expected where the named file looks like a database and the message ends at
  // "failed". A missing file, a folder, a wrong signature or a stated reason after "failed" rules
  // it out.
  const struct {
    std::string message;
    bool memory;
  } cases[] = {
      {"proj_context_get_database_path: Open of " + folder + "/proj.db failed", true},
      {"Open of " + folder + "/proj.db failed", true},
      {"Open of " + folder + "/missing.db failed", false},
      {"Open of " + folder + " failed", false},
      {"Open of " + folder + "/other.db failed", false},
      {"Open of " + folder + "/short.db failed", false},
      {"Open of " + folder + "/proj.db failed: no such table: metadata", false},
      // PROJ's own database, where it looks, did not escape a look.
      {"proj_context_get_database_path: Cannot find proj.db", true},
  };
  for (const auto &c : cases) {
    QVGdalMessages messages;
    // The flag is not tied to the messages object, so it is cleared for each case; otherwise the
    // first true case would carry over to the next ones.
    QVGdalMessages::forgetMemory();
    messages.add(c.message.c_str());
    EXPECT_EQ(QVGdalMessages::toldOfMemory(), c.memory) << c.message;
  }
  // The last case sets the flag, so it is cleared again for later tests.
  QVGdalMessages::forgetMemory();
  ASSERT_EQ(system(("rm -rf '" + folder + "'").c_str()), 0);
}

TEST(CoordSysUtils, UserInputReadsNoFiles) {
  char *raw = nullptr;
  ASSERT_EQ(QVIGeoUtils::userInputToWkt("EPSG:26917", &raw), QV_STATUS_SUCCESS);
  Wkt fromCode(raw);
  EXPECT_TRUE(parse(fromCode.get())->IsProjected());

  // A file holding a valid definition is not read.
  const std::string path = testing::TempDir() + "coordsys_user_input.wkt";
  // The content is a valid definition, so a call that did read the file would succeed and fail the
  // test. The temporary stream closes at the end of the statement, before the lookup.
  std::ofstream(path) << epsgWkt(4326);
  raw = reinterpret_cast<char *>(1);
  testing::internal::CaptureStderr();
  // The path is taken as plain text and yields no definition, so the status is that of empty
  // input.
  EXPECT_EQ(QVIGeoUtils::userInputToWkt(path.c_str(), &raw), QV_STATUS_WKT_EMPTY_INPUT);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(raw, nullptr);
  std::remove(path.c_str());
}

TEST(CoordSysUtils, PrintWktIndentsByDepth) {
  // A nested keyword starts a new line, indented by 2 spaces at depth 1 and 5 at depth 2, while
  // quoted names and numbers stay on the line. In the second case the bracket inside the quotes
  // counts neither as nesting nor as a break.
  const struct {
    const char *wkt;
    std::string expected;
  } cases[] = {
      {"PROJCS[\"p\",GEOGCS[\"g\",DATUM[\"d\"]],UNIT[\"m\",1]]",
       "PROJCS[\"p\",\n  GEOGCS[\"g\",\n     DATUM[\"d\"]],\n  UNIT[\"m\",1]]\n"},
      {"LOCAL_CS[\"a[b\"]", "LOCAL_CS[\"a[b\"]\n"},
  };
  for (const auto &c : cases) {
    FILE *file = tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(QVIGeoUtils::printWkt(c.wkt, file), QV_STATUS_SUCCESS);
    rewind(file);
    // The buffer is zeroed and one byte is held back from the read, so the text is terminated
    // whatever its length.
    char text[256] = {};
    fread(text, 1, sizeof text - 1, file);
    fclose(file);
    EXPECT_EQ(text, c.expected);
  }
  // Nesting beyond the indentation text stays within it.
  std::string deep;
  // Builds thirty nested keywords, N0[N1[ and so on, closed by as many brackets below. Only the
  // status is checked here, not the layout.
  for (int i = 0; i < 30; ++i) deep += "N" + std::to_string(i) + "[";
  deep += std::string(30, ']');
  FILE *file = tmpfile();
  ASSERT_EQ(QVIGeoUtils::printWkt(deep.c_str(), file), QV_STATUS_SUCCESS);
  fclose(file);
  EXPECT_EQ(QVIGeoUtils::printWkt(deep.c_str(), nullptr), QV_STATUS_FAILURE);
}

TEST(CoordSysUtils, ProjLibEnvironmentIsCopied) {
  {
    const std::string path = "/opt/proj/share";
    ASSERT_EQ(QVIGeoUtils::setProjLibEnvironment(path.c_str()), 0);
  }
  // The string passed in has been destroyed by now, so the value can be right only if the call
  // made its own copy, not if the environment still pointed at the caller's text.
  EXPECT_STREQ(getenv("PROJ_LIB"), "/opt/proj/share");
  // A path of 600 characters is refused with a nonzero result. The variable is removed afterwards
  // so that PROJ does not look in a made-up folder.
  EXPECT_NE(QVIGeoUtils::setProjLibEnvironment(std::string(600, 'p').c_str()), 0);
  unsetenv("PROJ_LIB");
}

namespace {

// A metadata database filled item by item.
class Items {
 public:
  // The item is built on the address of the parameter, which is valid only until the call returns.
  // The adders return the object so that calls can be chained.
  Items &u16(const char *name, uint16_t value) { return add(QVIMetadataItem(name, QVI_METADATA_UINT16, &value)); }
  Items &s16(const char *name, int16_t value) { return add(QVIMetadataItem(name, QVI_METADATA_SINT16, &value)); }
  Items &f64(const char *name, double value) { return add(QVIMetadataItem(name, QVI_METADATA_FLOAT64, &value)); }
  Items &f64s(const char *name, std::vector<double> values) {
    return add(QVIMetadataItem(name, QVI_METADATA_FLOAT64, values.data(), static_cast<uint32_t>(values.size())));
  }
  // Text items take an array of string pointers, so the address of the pointer is passed here, not
  // the pointer itself.
  Items &text(const char *name, const char *value) { return add(QVIMetadataItem(name, QVI_METADATA_ASCII, &value)); }
  QVIMetadataDatabase database;

 private:
  Items &add(const QVIMetadataItem &item) {
    // A refused item is recorded with EXPECT and the chain goes on without it, so a later failure
    // may only be a consequence of this one.
    EXPECT_EQ(database.addItem(item), QV_STATUS_SUCCESS);
    return *this;
  }
};

// A complete description of southern UTM zone 17 in eleven items. It is the metadata form of the
// first row in the projection table, with the -1 in slot 3 selecting the south.
Items utmItems() {
  Items items;
  items.text("IMG::PROJECTION:NAME", "UTM south")
      .text("IMG::HORIZONTAL_UNITS", "meters")
      .text("IMG::PROJECTION:TYPE", "Projected")
      .u16("IMG::PROJECTION:NUMBER", 1)
      .u16("IMG::PROJECTION:ZONE", 17)
      .f64s("IMG::PROJECTION:PARAMETERS", {0, 0, 0, -1})
      .text("IMG::SPHEROID:NAME", "Clarke 1866")
      .f64("IMG::SPHEROID:SEMI_MAJOR_AXIS", kClarkeA)
      .f64("IMG::SPHEROID:SEMI_MINOR_AXIS", kClarkeB)
      .f64("IMG::SPHEROID:ECCENTRICITY_SQUARED", 0.006768658)
      .f64("IMG::SPHEROID:RADIUS", 0);
  return items;
}

}  // namespace

TEST(CoordSysMetadata, EpsgItems) {
  Items complete;
  complete.u16("GEO::ProjectedCSTypeGeoKey", 26917)
      .u16("GEO::HORIZONTAL_DATUM", 6269)
      .u16("IMAGE::HORIZONTAL_UNITS", 9001);
  EXPECT_TRUE(QVIGeoMetadata::hasEpsgCode(complete.database));
  char *raw = nullptr;
  ASSERT_EQ(QVIGeoMetadata::epsgMetadataToWkt(complete.database, &raw), QV_STATUS_SUCCESS);
  Wkt wkt(raw);
  EXPECT_DOUBLE_EQ(parse(wkt.get())->GetProjParm(SRS_PP_CENTRAL_MERIDIAN), -81.0);

  // The code itself is present, but the datum item is missing, and that alone makes the
  // translation answer that metadata was not found.
  Items noDatum;
  noDatum.u16("GEO::ProjectedCSTypeGeoKey", 26917).u16("IMAGE::HORIZONTAL_UNITS", 9001);
  raw = reinterpret_cast<char *>(1);
  EXPECT_EQ(QVIGeoMetadata::epsgMetadataToWkt(noDatum.database, &raw), QV_STATUS_METADATA_NOT_FOUND);
  EXPECT_EQ(raw, nullptr);
  Items wrongType;
  // All three names are present, but the code is stored as a double, which is rejected by type
  // even though the value would fit.
  wrongType.f64("GEO::ProjectedCSTypeGeoKey", 26917)
      .u16("GEO::HORIZONTAL_DATUM", 6269)
      .u16("IMAGE::HORIZONTAL_UNITS", 9001);
  EXPECT_EQ(QVIGeoMetadata::epsgMetadataToWkt(wrongType.database, &raw), QV_STATUS_METADATA_WRONG_TYPE);

  // An unrelated item shows that removal takes just the three EPSG items: four before, one after.
  // A second removal finds nothing and still succeeds.
  complete.text("IMAGE::INPUT_NAME", "kept");
  ASSERT_EQ(QVIGeoMetadata::removeEpsgCode(complete.database), QV_STATUS_SUCCESS);
  EXPECT_FALSE(QVIGeoMetadata::hasEpsgCode(complete.database));
  EXPECT_EQ(complete.database.getItemCount(), 1u);
  EXPECT_EQ(QVIGeoMetadata::removeEpsgCode(complete.database), QV_STATUS_SUCCESS);
}

TEST(CoordSysMetadata, InternalProjectionItems) {
  Items utm = utmItems();
  EXPECT_TRUE(QVIGeoMetadata::hasInternalProjection(utm.database));
  char *raw = nullptr;
  ASSERT_EQ(QVIGeoMetadata::internalProjectionToWkt(utm.database, &raw), QV_STATUS_SUCCESS);
  Wkt wkt(raw);
  auto reference = parse(wkt.get());
  EXPECT_STREQ(reference->GetAttrValue("PROJECTION"), SRS_PT_TRANSVERSE_MERCATOR);
  EXPECT_DOUBLE_EQ(reference->GetProjParm(SRS_PP_FALSE_NORTHING), 10000000.0);
  EXPECT_DOUBLE_EQ(reference->GetSemiMajor(), kClarkeA);
  EXPECT_STREQ(reference->GetAttrValue("DATUM"), "Clarke 1866");

  // A zone stored as 16 bits with the sign bit set is a negative zone, which UTM does not know.
  Items southern;
  // 65519 - 65536 = -17, so the stored bits are read as zone -17 and the translation fails instead
  // of looking for a zone 65519.
  southern.text("IMG::PROJECTION:TYPE", "Projected")
      .u16("IMG::PROJECTION:NUMBER", 1)
      .u16("IMG::PROJECTION:ZONE", 65519);
  testing::internal::CaptureStderr();
  EXPECT_EQ(QVIGeoMetadata::internalProjectionToWkt(southern.database, &raw), QV_STATUS_FAILURE);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  Items signedZone;
  // Name, units and spheroid are left out, which is no error for a projected type. Zone 18 gives
  // the meridian 18 * 6 - 183 = -75.
  signedZone.text("IMG::PROJECTION:TYPE", "Projected").u16("IMG::PROJECTION:NUMBER", 1).s16("IMG::PROJECTION:ZONE", 18);
  ASSERT_EQ(QVIGeoMetadata::internalProjectionToWkt(signedZone.database, &raw), QV_STATUS_SUCCESS);
  wkt.reset(raw);
  EXPECT_DOUBLE_EQ(parse(wkt.get())->GetProjParm(SRS_PP_CENTRAL_MERIDIAN), -75.0);

  Items internal;
  // The type "Internal" needs no number or zone; name and units make a local system.
  internal.text("IMG::PROJECTION:NAME", "mine grid")
      .text("IMG::HORIZONTAL_UNITS", "Feet")
      .text("IMG::PROJECTION:TYPE", "Internal");
  ASSERT_EQ(QVIGeoMetadata::internalProjectionToWkt(internal.database, &raw), QV_STATUS_SUCCESS);
  wkt.reset(raw);
  auto local = parse(wkt.get());
  EXPECT_TRUE(local->IsLocal());
  EXPECT_STREQ(local->GetAttrValue("LOCAL_CS"), "mine grid");
  EXPECT_DOUBLE_EQ(local->GetLinearUnits(), 0.3048006096012192);

  Items mapOnly;
  // Without a type item the name and units still count as a description. The name alone, tried
  // below, does not.
  mapOnly.text("IMG::PROJECTION:NAME", "plan").text("IMG::HORIZONTAL_UNITS", "mm");
  EXPECT_TRUE(QVIGeoMetadata::hasInternalProjection(mapOnly.database));
  ASSERT_EQ(QVIGeoMetadata::internalProjectionToWkt(mapOnly.database, &raw), QV_STATUS_SUCCESS);
  wkt.reset(raw);
  EXPECT_DOUBLE_EQ(parse(wkt.get())->GetLinearUnits(), 0.001);

  Items partial;
  partial.text("IMG::PROJECTION:NAME", "plan");
  EXPECT_FALSE(QVIGeoMetadata::hasInternalProjection(partial.database));

  // Removal must take all eleven projection items and leave this one, so the count drops from
  // twelve to one.
  utm.text("IMAGE::INPUT_NAME", "kept");
  ASSERT_EQ(QVIGeoMetadata::removeInternalProjection(utm.database), QV_STATUS_SUCCESS);
  EXPECT_EQ(utm.database.getItemCount(), 1u);
}
