// The frame's own properties: the correlation placed from the image's geo coordinate, the sample
// format of 16-bit grey images, and the set that carries them.
#include <memory>

#include "MrSidCorrelation.h"
#include "MrSidPropertySetIterator.h"
#include "MrSidSampleFormat.h"
#include "MrSidStrings.h"
#include "SidFixture.h"

using namespace SidTest;

struct PlacementCase {
  const char *name;
  double x, y, xRes, yRes, xRot, yRot;
  uint32_t rows;
  double insertionX, insertionY, resolutionX, resolutionY, rotation;
};

// googletest finds this overload by argument-dependent lookup and prints the case's name in place
// of its raw bytes.
void PrintTo(const PlacementCase &c, std::ostream *out) { *out << c.name; }

class Placement : public SidFixture, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(Placement, IsTheOuterLowerLeftCorner) {
  const PlacementCase &c = GetParam();
  // The 50 columns enter none of the expected values; only the row count moves the corner, since
  // rows run downwards from y.
  auto stage = makeStage(50, c.rows, kRgb8.space, kRgb8.bands, kRgb8.type, 0);
  place(*stage, c.x, c.y, c.xRes, c.yRes, c.xRot, c.yRot);
  const MrSidCorrelation correlation(stage.get());
  ASSERT_TRUE(correlation.isValid());
  EXPECT_DOUBLE_EQ(correlation.getInsertionPoint().getX(), c.insertionX);
  EXPECT_DOUBLE_EQ(correlation.getInsertionPoint().getY(), c.insertionY);
  EXPECT_DOUBLE_EQ(correlation.getInsertionPoint().getZ(), 0);
  EXPECT_DOUBLE_EQ(correlation.getResolution().getX(), c.resolutionX);
  EXPECT_DOUBLE_EQ(correlation.getResolution().getY(), c.resolutionY);
  EXPECT_DOUBLE_EQ(correlation.getRotation(), c.rotation);
  // Scale stays the host's default, and so do the units without a coordinate-system text.
  EXPECT_DOUBLE_EQ(correlation.getScale().getX(), 1);
  EXPECT_EQ(correlation.getResolutionUnits(), Velim::UnitsUnknown);
  EXPECT_EQ(correlation.getIdentifier(), Velim::PropertyIdCorrelation);
  EXPECT_EQ(correlation.getName().utf16(), sidString(kMrSidCorrelationName));
  EXPECT_EQ(correlation.getDescription().utf16(), sidString(kMrSidCorrelationDescription));
  EXPECT_EQ(correlation.getUsage(), 1);
}

// The first is the worked example: 1000 - 2 x 0.5 = 999 and 2000 - (100 - 0.5) x 2 = 1801.
INSTANTIATE_TEST_SUITE_P(
    Table, Placement,
    ::testing::Values(PlacementCase{"northUp", 1000, 2000, 2, -2, 0, 0, 100, 999, 1801, 2, 2, 0},
                      PlacementCase{"negativeXResolution", 1000, 2000, -2, -2, 0, 0, 100, 999, 1801, 2, 2, 0},
                      PlacementCase{"unequalResolutions", 500, 300, 0.5, -1.5, 0, 0, 10, 499.75, 285.75, 0.5, 1.5, 0},
                      PlacementCase{"rotationTermPassedOn", 10, 20, 1, -1, 0.25, 0.5, 4, 9.5, 16.5, 1, 1, 0.25}),
    [](const auto &info) { return std::string(info.param.name); });

using Properties = SidFixture;

TEST_F(Properties, ResourceLibraryIsThere) {
  // Walks the ids as plain numbers, so an id between the two ends that has no string fails too,
  // and is printed.
  for (unsigned id = kMrSidFormatName; id <= kMrSidSampleFormatDescription; ++id)
    EXPECT_FALSE(sidString(id).empty()) << id;
}

TEST_F(Properties, DefaultOrMissingGeoCoordinateGivesAnInvalidUnnamedCorrelation) {
  auto stage = makeStage(50, 40, kGrey8.space, kGrey8.bands, kGrey8.type, 0);
  // The first round keeps the geo coordinate the stage was made with, as place is not called here;
  // the second sets the flag for a missing one.
  for (bool missing : {false, true}) {
    stage->withoutGeoCoord = missing;
    const MrSidCorrelation correlation(stage.get());
    EXPECT_FALSE(correlation.isValid()) << missing;
    EXPECT_TRUE(correlation.getName().isZero()) << missing;
  }
}

TEST_F(Properties, CloneKeepsClassAndPlacement) {
  auto stage = makeStage(50, 100, kGrey8.space, kGrey8.bands, kGrey8.type, 0);
  place(*stage, 1000, 2000, 2, -2);
  const MrSidCorrelation correlation(stage.get());
  // The caller owns the clone, hence the unique_ptr. The cast tells a full MrSidCorrelation from a
  // copy cut down to a base class.
  std::unique_ptr<Velim::FormatCodecPropertyInterface> copy(correlation.clone());
  auto *same = dynamic_cast<MrSidCorrelation *>(copy.get());
  ASSERT_NE(same, nullptr);
  EXPECT_TRUE(same->isValid());
  EXPECT_DOUBLE_EQ(same->getInsertionPoint().getY(), 1801);
}

// The correlation has the frame's size, and metres as its units where the image's coordinate-system text
// (the WKT the kit made for it) is projected or local with the metre as its own linear unit.
TEST_F(Properties, SizeAndUnitsOfThePlacement) {
  // Used alone and nested in the projected text below, where its degree unit comes before the
  // projected system's own unit: taking the first UNIT found would give the wrong answer.
  const char *const geographic = R"(GEOGCS["NAD83",DATUM["North_American_Datum_1983",SPHEROID["GRS 1980",6378137,)"
                                 R"(298.257222101]],PRIMEM["Greenwich",0],UNIT["degree",0.0174532925199433]])";
  // Left unclosed: each case that uses it appends its own UNIT and the closing bracket.
  const std::string utm = std::string(R"(PROJCS["NAD83 / UTM zone 12N",)") + geographic +
                          R"(,PROJECTION["Transverse_Mercator"],PARAMETER["central_meridian",-111],)";
  const struct {
    const char *name;
    std::string wkt;
    int units;
  } cases[] = {
      {"projected in metres", utm + R"(UNIT["metre",1,AUTHORITY["EPSG","9001"]],AXIS["Easting",EAST]])",
       Velim::UnitsMeters},
      {"projected in US feet", utm + R"(UNIT["US survey foot",0.304800609601219]])", Velim::UnitsUnknown},
      {"geographic", geographic, Velim::UnitsUnknown},
      {"local in metres", R"(LOCAL_CS["grid",LOCAL_DATUM["none",32767],UNIT["Meter",1.0],AXIS["X",EAST]])",
       Velim::UnitsMeters},
      {"names holding brackets and quotes", R"wkt(PROJCS["a [b] ""c,"" (d)",UNIT["metre",1]])wkt", Velim::UnitsMeters},
      {"metres only inside the geographic system", R"(PROJCS["x",GEOGCS["y",UNIT["metre",1]],UNIT["foot",0.3048]])",
       Velim::UnitsUnknown},
      {"no unit", R"(PROJCS["x",PROJECTION["Mercator_1SP"]])", Velim::UnitsUnknown},
      {"cut short", R"(PROJCS["x",UNIT["metre")", Velim::UnitsUnknown},
  };
  auto stage = makeStage(50, 40, kGrey8.space, kGrey8.bands, kGrey8.type, 0);
  for (const auto &c : cases) {
    // The stage is shared by the cases, so the coordinate is replaced and a new correlation built
    // each round.
    stage->setGeoCoord(QVIGeoCoord(1000, 2000, 2, -2, 0, 0, c.wkt.c_str()));
    const MrSidCorrelation correlation(stage.get());
    EXPECT_EQ(correlation.getResolutionUnits(), c.units) << c.name;
    EXPECT_EQ(correlation.getImageWidth(), 50) << c.name;
    EXPECT_EQ(correlation.getImageHeight(), 40) << c.name;
  }
  place(*stage, 1000, 2000, 2, -2);
  EXPECT_EQ(MrSidCorrelation(stage.get()).getResolutionUnits(), Velim::UnitsUnknown) << "no text";
}

TEST_F(Properties, SampleFormat) {
  const MrSidSampleFormat format(0);
  EXPECT_EQ(format.getIdentifier(), Velim::PropertyIdSampleFormat);
  EXPECT_EQ(format.getSampleFormat(), 0);
  EXPECT_EQ(format.getDeliveredSampleFormat(), 0);
  EXPECT_EQ(format.getName().utf16(), sidString(kMrSidSampleFormatName));
  EXPECT_EQ(format.getDescription().utf16(), sidString(kMrSidSampleFormatDescription));
  EXPECT_EQ(format.getUsage(), 1);
  std::unique_ptr<Velim::FormatCodecPropertyInterface> copy(format.clone());
  EXPECT_NE(dynamic_cast<MrSidSampleFormat *>(copy.get()), nullptr);
}

// correlations and sampleFormats are each 0 or 1: added up they give the expected size of the set,
// and taken singly they decide which casts the test makes.
struct SetCase {
  const char *name;
  Layout layout;
  bool placed;
  int correlations, sampleFormats;
};

void PrintTo(const SetCase &c, std::ostream *out) { *out << c.name; }

class PropertySet : public SidFixture, public ::testing::WithParamInterface<SetCase> {};

TEST_P(PropertySet, HoldsTheCorrelationThenTheSampleFormat) {
  const SetCase &c = GetParam();
  auto stage = makeStage(50, 40, c.layout.space, c.layout.bands, c.layout.type, 0);
  // Without placing, the stage keeps its default geo coordinate, whose correlation is invalid and
  // must not appear in the set.
  if (c.placed) place(*stage, 1, 2, 1, -1);
  MrSidPropertySetIterator set(stage.get());
  // Stops here on a wrong count, so that nothing is opened past the end of the set.
  ASSERT_EQ(set.numProperties(), c.correlations + c.sampleFormats);
  set.start();
  if (c.correlations) {
    EXPECT_NE(dynamic_cast<MrSidCorrelation *>(set.openProperty()), nullptr);
    // Only a correlation is stepped over; without one the sample format is the first property.
    set.step();
  }
  if (c.sampleFormats) {
    EXPECT_NE(dynamic_cast<MrSidSampleFormat *>(set.openProperty()), nullptr);
  }
}

// Only the 16-bit grey layout expects a sample format: grey16Placed gives 1 + 1 = 2 properties,
// rgb8Placed 1 + 0 = 1, and grey8Unplaced none, so both casts are skipped.
INSTANTIATE_TEST_SUITE_P(Table, PropertySet,
                         ::testing::Values(SetCase{"grey16Placed", kGrey16, true, 1, 1},
                                           SetCase{"grey16Unplaced", kGrey16, false, 0, 1},
                                           SetCase{"grey8Placed", kGrey8, true, 1, 0},
                                           SetCase{"grey8Unplaced", kGrey8, false, 0, 0},
                                           SetCase{"rgb8Placed", kRgb8, true, 1, 0}),
                         [](const auto &info) { return std::string(info.param.name); });
