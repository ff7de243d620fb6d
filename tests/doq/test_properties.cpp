/*
 * Writes DOQ headers to a temporary file, builds their property set through a stream and checks
 * which properties come out, in what order and with what values. The fixture keeps the latest set,
 * and the pointers handed to the tests are borrowed from it, so they last only until the next
 * build. Properties are told apart by class and index, and a cast to the wrong class throws. The
 * correlation tests also read a log of coordinate system calls, which has to be cleared before the
 * build being measured.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "DoqCorrelation.h"
#include "DoqCorrelationSet.h"
#include "DoqFileWriter.h"
#include "DoqGroupProperties.h"
#include "DoqPropertyNames.h"
#include "DoqPropertySetBuilder.h"
#include "DoqStrings.h"
#include "DoqValueProperties.h"
#include "LumenoStreamIo.h"
#include "TempFolder.h"
#include "velimcore/TestHooks.h"

using namespace doqtest;

namespace {

// Keys of the properties a set holds: the DOQ index, or one of these for the correlations.
constexpr int kPrimaryKey = 100;
// The DOQ indices in kFullKeys run from 1 to 17, so 100 and 101 cannot collide with them.
constexpr int kCorrelationSetKey = 101;

// Tries the correlation classes first and then asks a DoqProperty for its index. A property of no
// DOQ class gives -1, which is in no expected list and so fails the comparison.
int keyOf(const Velim::FormatCodecPropertyInterface &p) {
  if (dynamic_cast<const DoqCorrelationSet *>(&p)) return kCorrelationSetKey;
  if (dynamic_cast<const DoqCorrelation *>(&p)) return kPrimaryKey;
  const auto *doq = dynamic_cast<const DoqProperty *>(&p);
  return doq ? doq->getPropertyIndex() : -1;
}

// Null data becomes an empty string, because a std::string must not be made from a null pointer.
// The text has to be eight-bit and end in a zero.
std::string eightBit(const Velim::StringBuffer &text) {
  return text.data() ? static_cast<const char *>(text.data()) : "";
}

// A null pointer and a wrong class both make the cast give null, so either ends the test with an
// exception instead of a crash. The reference is borrowed from p.
template <class T>
const T &as(const Velim::FormatCodecPropertyInterface *p) {
  const T *t = dynamic_cast<const T *>(p);
  if (!t) throw std::runtime_error("unexpected property class");
  return *t;
}

// The stream lives only inside build(), while the tests read the properties after it has gone. The
// set is declared after the folder, so it is destroyed before the folder is.
class DoqPropertySet : public ::testing::Test {
 protected:
  void SetUp() override { useDoqStrings(); }

  // The built set of a header, as a list of borrowed properties in order.
  std::vector<const Velim::FormatCodecPropertyInterface *> build(const DoqFileWriter &writer, int rows = 8) {
    // EXPECT, since an ASSERT cannot be used in a function that returns a value. The pixels are 10
    // columns wide and by default 8 rows high, which has to agree with the writer's size.
    EXPECT_TRUE(writer.write(folder.file("q.doq"), patternPixels(rows, 10, PixelKind::Grey)));
    LumenoStreamIo stream(Velim::FileSpecifier::fromUtf8(folder.file("q.doq")));
    // Destroys the set of an earlier build() and with it the properties lent from it.
    set.reset(buildDoqPropertySet(&stream));
    std::vector<const Velim::FormatCodecPropertyInterface *> list;
    for (set->start(); !set->endOfList(); set->step()) list.push_back(set->openProperty());
    return list;
  }

  // Returns plain numbers, so the result outlives the next build(), which the table test relies
  // on.
  std::vector<int> keys(const DoqFileWriter &writer) {
    std::vector<int> out;
    for (const auto *p : build(writer)) out.push_back(keyOf(*p));
    return out;
  }

  // Searches from the start of the shared iterator and leaves it standing at the match. With no
  // match it returns null, which as() turns into an exception.
  const Velim::FormatCodecPropertyInterface *find(int key) {
    for (set->start(); !set->endOfList(); set->step())
      if (keyOf(*set->openProperty()) == key) return set->openProperty();
    return nullptr;
  }

  TempFolder folder;
  std::unique_ptr<DoqPropertySetIterator> set;
};

// The order in which the set delivers its properties, not a numeric one: the secondary datum, 3,
// and the error figure, 6, come after both correlations.
const std::vector<int> kFullKeys = {5, 4, 7, 1, 10, 11, 12, 14, 9, 13, 16, 17, 2, 8, kPrimaryKey, kCorrelationSetKey,
                                    3, 6};

TEST_F(DoqPropertySet, FullHeaderGivesEveryPropertyInOrder) {
  const auto list = build(DoqFileWriter::full(8, 10, PixelKind::Grey));
  std::vector<int> got;
  for (const auto *p : list) got.push_back(keyOf(*p));
  // Must stop the test on a mismatch, because the subscripts below rely on these positions;
  // list[13], for example, is index 8.
  ASSERT_EQ(got, kFullKeys);

  // Names and descriptions are the resource strings of each index.
  for (const auto *p : list) {
    const int key = keyOf(*p);
    // The two correlations have no indexed label; their names are checked in a test of their own.
    if (key > kDoqIndexedPropertyCount) continue;
    EXPECT_EQ(p->getName().utf16(), doqString(doqIndexedLabel(key)->name)) << key;
    EXPECT_EQ(p->getDescription().utf16(), doqString(doqIndexedLabel(key)->description)) << key;
    EXPECT_EQ(p->getUsage(), 1) << key;
  }

  const auto &states = as<DoqStateList>(list[0]);
  ASSERT_EQ(states.numMembers(), 2);
  EXPECT_EQ(eightBit(as<DoqStringProperty>(states.getMember(0)).getValue()), "UT");
  EXPECT_EQ(eightBit(as<DoqStringProperty>(states.getMember(1)).getValue()), "ID");
  EXPECT_EQ(states.getMember(1)->getName().utf16(), doqString(DoqLabels::kState.name));
  EXPECT_EQ(as<DoqNationList>(list[1]).numMembers(), 1);

  const auto &source = as<DoqStringProperty>(list[2]);
  EXPECT_EQ(eightBit(source.getValue()), "COLOR INFRARED FILM");
  EXPECT_EQ(source.getMaximum(), 20);
  EXPECT_FALSE(source.isRequired());
  EXPECT_EQ(source.getLevel(), 1);

  const auto &quad = as<DoqQuadrangle>(list[3]);
  ASSERT_EQ(quad.numMembers(), 5);
  EXPECT_TRUE(quad.isRequired());
  EXPECT_FALSE(quad.isContextSensitive());
  EXPECT_EQ(eightBit(as<DoqStringProperty>(quad.getMember(0)).getValue()), "SPRING VALLEY WEST");
  EXPECT_EQ(eightBit(as<DoqStringProperty>(quad.getMember(1)).getValue()), "NE");
  // The corners lie 0.125 degrees apart both ways. Northwest has the larger latitude, 40.125
  // against 40.0, and the more negative longitude, -112.5 against -112.375.
  const auto &nw = as<DoqInternalLatLong>(quad.getMember(2));
  EXPECT_NEAR(nw.getLatitude(), 40.125, 1e-9);
  EXPECT_NEAR(nw.getLongitude(), -112.5, 1e-9);
  const auto &se = as<DoqInternalLatLong>(quad.getMember(3));
  EXPECT_NEAR(se.getLatitude(), 40.0, 1e-9);
  EXPECT_NEAR(se.getLongitude(), -112.375, 1e-9);
  const auto &produced = as<DoqDateProperty>(quad.getMember(4));
  EXPECT_EQ(produced.getYear(), 1998);
  EXPECT_EQ(produced.getDay(), 15);
  // The production date keeps an index of its own, 15, which no top-level property has, while the
  // name carries the general member index.
  EXPECT_EQ(dynamic_cast<const DoqProperty *>(quad.getMember(4))->getPropertyIndex(), 15);
  EXPECT_EQ(dynamic_cast<const DoqProperty *>(quad.getMember(0))->getPropertyIndex(), kDoqMemberIndex);

  EXPECT_EQ(eightBit(as<DoqStringProperty>(list[4]).getValue()), "USGS");
  EXPECT_EQ(eightBit(as<DoqStringProperty>(list[6]).getValue()), "DOQ SOFT 2");
  EXPECT_EQ(as<DoqDateProperty>(list[7]).getMonth(), 7);
  EXPECT_EQ(as<DoqDateProperty>(list[8]).getYear(), 1990);
  const auto &version = as<DoqDateProperty>(list[9]);
  EXPECT_TRUE(version.isVersion());
  EXPECT_EQ(version.getYear(), 1996);
  EXPECT_EQ(version.getMonth(), 12);

  const auto &system = as<DoqStringProperty>(list[10]);
  EXPECT_EQ(eightBit(system.getValue()), "UTM");
  EXPECT_TRUE(system.isRequired());
  const auto &zone = as<DoqIntProperty>(list[11]);
  EXPECT_EQ(zone.getValue(), 12);
  // Minimum and maximum both equal the value, so the range admits no other zone.
  EXPECT_EQ(zone.getMinimum(), 12);
  EXPECT_EQ(zone.getMaximum(), 12);
  EXPECT_TRUE(zone.isRequired());
  EXPECT_EQ(zone.getLevel(), 0);

  const auto &datum = as<DoqInternalDatum>(list[12]);
  ASSERT_EQ(datum.numMembers(), 6);
  EXPECT_EQ(eightBit(as<DoqStringProperty>(datum.getMember(0)).getValue()), "NAD83");
  EXPECT_DOUBLE_EQ(as<DoqCoordinatePair>(datum.getMember(1)).getX(), 435000.0);
  EXPECT_DOUBLE_EQ(as<DoqCoordinatePair>(datum.getMember(5)).getY(), 4426115.375);
  EXPECT_EQ(datum.getMember(5)->getName().utf16(), doqString(16169));
  EXPECT_EQ(datum.getMember(5)->getDescription().utf16(), doqString(16169));

  const auto &images = as<DoqInternalImageIdList>(list[13]);
  ASSERT_EQ(images.numMembers(), 2);
  EXPECT_EQ(as<DoqImageId>(images.getMember(1)).numMembers(), 2);

  const auto &rmse = as<DoqDoubleProperty>(list[17]);
  EXPECT_DOUBLE_EQ(rmse.getValue(), 1.25);
  // The secondary datum has the same class as list[12]; the index, 3 instead of 2, tells them
  // apart.
  EXPECT_EQ(as<DoqInternalDatum>(list[16]).getPropertyIndex(), 3);
}

TEST_F(DoqPropertySet, MinimalHeaderGivesNoProperties) {
  EXPECT_TRUE(build(DoqFileWriter::minimal(8, 10, PixelKind::Grey)).empty());
  // Even a null stream gives an iterator, an empty one, that the caller has to delete.
  EXPECT_EQ(std::unique_ptr<DoqPropertySetIterator>(buildDoqPropertySet(nullptr))->numProperties(), 0);
}

// A property made from several records needs each of them: any of six keywords takes the
// quadrangle, 1, away. One keyword can also serve several properties: without XY_ORIGIN the datum
// and both correlations go, which leaves 15 of 18. The remaining ones must keep their order.
TEST_F(DoqPropertySet, EachGatingKeywordTakesItsPropertyAway) {
  const struct {
    const char *keyword;
    // An empty set marks a keyword whose absence removes no property.
    std::set<int> absent;
  } cases[] = {
      {"STATE", {5}},
      {"NATION", {4}},
      {"IMAGE_SOURCE", {7}},
      {"QUADRANGLE_NAME", {1}},
      {"NORTH_LATITUDE", {1}},
      {"SOUTH_LATITUDE", {1}},
      {"EAST_LONGITUDE", {1}},
      {"WEST_LONGITUDE", {1}},
      {"PRODUCTION_DATE", {1}},
      {"AGENCY", {10}},
      {"PRODUCER", {11}},
      {"PRODUCTION_SYSTEM", {12}},
      {"METADATA_DATE", {14}},
      {"SOURCE_DEM_DATE", {9}},
      {"STANDARD_VERSION", {13}},
      {"HORIZONTAL_COORDINATE_SYSTEM", {16}},
      {"COORDINATE_ZONE", {17}},
      {"HORIZONTAL_DATUM", {2}},
      {"NW_QUAD_CORNER_XY", {2}},
      {"SW_QUAD_CORNER_XY", {2}},
      {"XY_ORIGIN", {2, kPrimaryKey, kCorrelationSetKey}},
      {"SOURCE_IMAGE_ID", {8}},
      {"SOURCE_IMAGE_DATE", {8}},
      {"HORIZONTAL_RESOLUTION", {kPrimaryKey, kCorrelationSetKey}},
      {"HORIZONTAL_UNITS", {kPrimaryKey, kCorrelationSetKey}},
      {"SECONDARY_HORIZONTAL_DATUM", {3}},
      {"SECONDARY_XY_ORIGIN", {3}},
      {"SECONDARY_NE_QUAD_XY", {3}},
      {"RMSE_XY", {6}},
      {"QUADRANT", {}},
  };
  for (const auto &c : cases) {
    std::vector<int> expected;
    for (int key : kFullKeys)
      if (!c.absent.count(key)) expected.push_back(key);
    // A fresh writer for each case, since remove() changes the writer it is called on.
    DoqFileWriter w = DoqFileWriter::full(8, 10, PixelKind::Grey);
    EXPECT_EQ(keys(w.remove(c.keyword)), expected) << c.keyword;
  }
}

// A QUADRANT record without a value leaves the property in place but drops that member: four
// members instead of five, with the northwest corner moving from position 2 to 1.
TEST_F(DoqPropertySet, QuadrangleWithoutQuadrantValue) {
  DoqFileWriter w = DoqFileWriter::full(8, 10, PixelKind::Grey);
  build(w.set("QUADRANT", ""));
  const auto &quad = as<DoqQuadrangle>(find(1));
  ASSERT_EQ(quad.numMembers(), 4);
  EXPECT_EQ(quad.getMember(1)->getName().utf16(), doqString(DoqLabels::kNorthWestCorner.name));
  // The getters of single parts hand over an object to delete, unlike getMember(), which lends
  // one.
  std::unique_ptr<Velim::FormatCodecPropertyInterface> none(quad.getQuadrant());
  EXPECT_EQ(none, nullptr);
  std::unique_ptr<Velim::FormatCodecPropertyInterface> name(quad.getName());
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(eightBit(as<DoqStringProperty>(name.get()).getValue()), "SPRING VALLEY WEST");
}

// The longer of the two lists sets the count, and the shorter one repeats its last entry. With 3
// ids and 1 date, entry 2 pairs ID2 with day 1; with 1 id and 3 dates it pairs ID0 with day 3.
TEST_F(DoqPropertySet, SourceImagesPairIdsWithDates) {
  const struct { int ids, dates; } cases[] = {{3, 1}, {1, 3}, {2, 2}};
  for (const auto &c : cases) {
    DoqFileWriter w = DoqFileWriter::full(8, 10, PixelKind::Grey);
    // The full header brings its own source images, which would add to the counts.
    w.remove("SOURCE_IMAGE_ID").remove("SOURCE_IMAGE_DATE");
    for (int i = 0; i < c.ids; ++i) w.add("SOURCE_IMAGE_ID", "ID" + std::to_string(i));
    for (int i = 0; i < c.dates; ++i) w.add("SOURCE_IMAGE_DATE", "2000 1 " + std::to_string(i + 1));
    build(w);
    const auto &list = as<DoqInternalImageIdList>(find(8));
    const int n = std::max(c.ids, c.dates);
    ASSERT_EQ(list.numMembers(), n);
    for (int i = 0; i < n; ++i) {
      std::unique_ptr<Velim::FormatCodecPropertyInterface> id(list.getIdText(i)), date(list.getIdDate(i));
      ASSERT_TRUE(id && date);
      EXPECT_EQ(eightBit(as<DoqStringProperty>(id.get()).getValue()), "ID" + std::to_string(std::min(i, c.ids - 1)));
      EXPECT_EQ(as<DoqDateProperty>(date.get()).getDay(), std::min(i, c.dates - 1) + 1);
    }
    // The repetition ends with the longer list: positions outside 0 to n - 1 give null.
    EXPECT_EQ(list.getIdText(n), nullptr);
    EXPECT_EQ(list.getIdText(-1), nullptr);
  }
}

TEST_F(DoqPropertySet, PrimaryAndSecondaryCorrelations) {
  Velim::testing::clearCorrelationCSInfoCalls();
  build(DoqFileWriter::full(8, 10, PixelKind::Grey));
  const auto &primary = as<DoqCorrelation>(find(kPrimaryKey));
  EXPECT_DOUBLE_EQ(primary.getInsertionPoint().getX(), 435000.0);
  // The insertion point lies at the lower edge, so the image height comes off the origin: 4440000
  // - 8 rows of 1.0 = 4439992.
  EXPECT_DOUBLE_EQ(primary.getInsertionPoint().getY(), 4440000.0 - 8 * 1.0);
  EXPECT_DOUBLE_EQ(primary.getInsertionPoint().getZ(), 0.0);
  EXPECT_DOUBLE_EQ(primary.getResolution().getX(), 1.0);
  EXPECT_DOUBLE_EQ(primary.getResolution().getY(), 1.0);
  EXPECT_EQ(primary.getResolutionUnits(), 4);
  // Both carry the frame's size.
  EXPECT_EQ(primary.getImageWidth(), 10);
  EXPECT_EQ(primary.getImageHeight(), 8);
  EXPECT_TRUE(primary.isValid());
  EXPECT_EQ(primary.getName().utf16(), doqString(16177));
  EXPECT_TRUE(primary.hasCoordinateSystemDescription());
  Velim::StringBuffer description;
  EXPECT_TRUE(primary.getCoordinateSystemDescription(description));
  EXPECT_FALSE(description.isZero());

  const auto &correlations = as<DoqCorrelationSet>(find(kCorrelationSetKey));
  EXPECT_EQ(correlations.getName().utf16(), doqString(16187));
  ASSERT_EQ(correlations.numCorrelations(), 2);
  const auto &secondary = as<DoqCorrelation>(correlations.getCorrelation(1));
  EXPECT_EQ(secondary.getName().utf16(), doqString(16189));
  EXPECT_DOUBLE_EQ(secondary.getInsertionPoint().getX(), 434950.0);
  EXPECT_DOUBLE_EQ(secondary.getInsertionPoint().getY(), 4439790.0 - 8.0);
  EXPECT_EQ(secondary.getImageWidth(), 10);
  EXPECT_EQ(secondary.getImageHeight(), 8);
  EXPECT_TRUE(secondary.hasCoordinateSystemDescription());

  // One call for each correlation, although the primary was asked about its description twice. The
  // first argument is the datum code, 2 for NAD83, and the last is the zone; the second call
  // differs only in its datum.
  const auto calls = Velim::testing::correlationCSInfoCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].function, "getDescZoneNum");
  EXPECT_EQ(calls[0].arguments, (std::vector<int>{2, 2, 12}));
  EXPECT_EQ(calls[1].arguments, (std::vector<int>{1, 2, 12}));
}

// The placement falls back to the primary's, but the datum does not, so the secondary is placed
// yet has no coordinate system description.
TEST_F(DoqPropertySet, SecondaryWithoutItsOriginTakesThePrimaryPlacement) {
  DoqFileWriter w = DoqFileWriter::full(8, 10, PixelKind::Grey);
  w.remove("SECONDARY_XY_ORIGIN").remove("SECONDARY_HORIZONTAL_DATUM");
  build(w);
  const auto &correlations = as<DoqCorrelationSet>(find(kCorrelationSetKey));
  const auto &secondary = as<DoqCorrelation>(correlations.getCorrelation(1));
  EXPECT_DOUBLE_EQ(secondary.getInsertionPoint().getX(), 435000.0);
  EXPECT_DOUBLE_EQ(secondary.getInsertionPoint().getY(), 4440000.0 - 8.0);
  EXPECT_FALSE(secondary.hasCoordinateSystemDescription());
  Velim::StringBuffer description;
  EXPECT_FALSE(secondary.getCoordinateSystemDescription(description));
}

// Units must match in case: METERS gives 4, but meters gives 0, as FEET does. System and datum
// names match in any case. UTM passes datum and zone, GEOGRAPHIC the datum alone, and other
// systems take the unknown path, still with the datum's code.
TEST_F(DoqPropertySet, UnitsAndDescriptionPaths) {
  const struct {
    const char *units;
    const char *system;
    const char *datum;
    int expectedUnits;
    const char *function;
    std::vector<int> arguments;
  } cases[] = {
      {"METERS", "UTM", "NAD83", 4, "getDescZoneNum", {2, 2, 12}},
      {"meters", "utm", "nad83", 0, "getDescZoneNum", {2, 2, 12}},
      {"FEET", "Geographic", "WGS84", 0, "getDescGeo", {4}},
      {"METERS", "GEOGRAPHIC", "\"Old Hawaii Datum\"", 4, "getDescGeo", {5}},
      {"METERS", "SPCS", "\"NAD 83\"", 4, "getDescUnknown", {0}},
      {"METERS", "OTHER", "\"Puerto Rico Datum\"", 4, "getDescUnknown", {6}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.system);
    DoqFileWriter w = DoqFileWriter::full(8, 10, PixelKind::Grey);
    w.set("HORIZONTAL_UNITS", c.units).set("HORIZONTAL_COORDINATE_SYSTEM", c.system).set("HORIZONTAL_DATUM", c.datum);
    // Without its datum the secondary correlation makes no call, so the single call left is the
    // primary's.
    w.remove("SECONDARY_HORIZONTAL_DATUM");
    Velim::testing::clearCorrelationCSInfoCalls();
    build(w);
    EXPECT_EQ(as<DoqCorrelation>(find(kPrimaryKey)).getResolutionUnits(), c.expectedUnits);
    const auto calls = Velim::testing::correlationCSInfoCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].function, c.function);
    EXPECT_EQ(calls[0].arguments, c.arguments);
  }
}

TEST(DoqNames, StringEqualityAndNameLookups) {
  useDoqStrings();
  const Velim::StringBuffer wide = Velim::StringBuffer::fromUtf16(u"ZONE");
  // The length of 5 counts the closing zero.
  const Velim::StringBuffer narrow(5, "ZONE", Velim::StringBuffer::SingleByte);
  const Velim::StringBuffer utf8(5, "ZONE", Velim::StringBuffer::EightBit);
  EXPECT_TRUE(doqStringsEqual(wide, Velim::StringBuffer::fromUtf16(u"ZONE")));
  // Two eight-bit kinds with the same bytes are equal, but wide and eight-bit text are not, even
  // when they spell the same word.
  EXPECT_TRUE(doqStringsEqual(narrow, utf8));
  EXPECT_FALSE(doqStringsEqual(wide, narrow));
  EXPECT_FALSE(doqStringsEqual(wide, Velim::StringBuffer::fromUtf16(u"zone")));

  // The first six characters differ only in case; the seventh, 2 against 3, decides the order. A
  // text that ends early sorts first.
  EXPECT_EQ(compareWideNoCase(u"Zone 12", u"zONE 13", 6), 0);
  EXPECT_EQ(compareWideNoCase(u"Zone 12", u"zONE 13", 7), -1);
  EXPECT_EQ(compareWideNoCase(u"Zo", u"Zone", 4), -1);

  // Filled beforehand to show that a failed lookup leaves the name alone. Indices 0 and 18 lie
  // just outside the range.
  Velim::StringBuffer name = Velim::StringBuffer::fromUtf16(u"untouched");
  EXPECT_FALSE(propertyNameFor(18, name));
  EXPECT_FALSE(propertyNameFor(0, name));
  EXPECT_EQ(name.utf16(), u"untouched");
  ASSERT_TRUE(propertyNameFor(17, name));
  EXPECT_EQ(name.utf16(), doqString(16157));
  EXPECT_TRUE(propertyNameMatches(name));
  EXPECT_FALSE(propertyNameMatches(Velim::StringBuffer::fromUtf16(u"no such property")));

  // Case is ignored but a space is not: NAD 83 is an unknown datum and gives 0.
  EXPECT_EQ(DoqCorrelation::datumCode(Velim::StringBuffer(6, "nad83", 0)), 2);
  EXPECT_EQ(DoqCorrelation::datumCode(Velim::StringBuffer(7, "NAD 83", 0)), 0);
}

}  // namespace
