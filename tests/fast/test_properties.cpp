/*
 * Checks the properties a FAST frame offers the host: their order, names, levels and values, and
 * the coordinate system derived from the header. properties() writes the current product, opens it
 * and one of its frames, and lists the frame's property set, so a test changes `product` first and
 * then calls it. Correlation tests also read the host's record of coordinate system calls, which
 * must be cleared before the set is built. Two tests look up single properties through the frame,
 * by identifier and by name, and own what they get.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FASTCorrelation.h"
#include "FASTCustomProperty.h"
#include "FASTProperties.h"
#include "FASTPropertySetIterator.h"
#include "FASTStrings.h"
#include "FastTestProduct.h"
#include "velimcore/ReadImageFileFrameInterface.h"
#include "velimcore/ReadImageFileInterface.h"
#include "velimcore/TestHooks.h"

namespace {

using Velim::FormatCodecPropertyInterface;

class FastProperties : public ::testing::Test, public FastTestProduct {
 protected:
  // Property names come from the resource library, so it must be in place before a set is built or
  // a name compared.
  void SetUp() override { useBuiltResourceLibrary(); }
  // The set of a frame of the written product, as a list of borrowed properties.
  std::vector<FormatCodecPropertyInterface *> properties(int frameIndex = 0) {
    write();
    file.reset(codec.openReadFile(header(), nullptr));
    EXPECT_NE(file, nullptr);
    if (!file) return {};
    frame.reset(file->openFrame(frameIndex));
    EXPECT_NE(frame, nullptr);
    set.reset(frame->getPropertySet());
    std::vector<FormatCodecPropertyInterface *> list;
    // The listed objects belong to `set`. Another call replaces the set, so a list must not be
    // used after the next call to properties().
    for (set->start(); !set->endOfList(); set->step()) list.push_back(set->openProperty());
    return list;
  }
  template <class T>
  static const T &as(FormatCodecPropertyInterface *p) {
    const T *typed = dynamic_cast<const T *>(p);
    EXPECT_NE(typed, nullptr);
    return *typed;
  }
  static std::string text(const Velim::StringBuffer &b) { return b.utf8(); }

  // Members are destroyed in reverse order: the set goes before its frame, and the frame before
  // its file.
  std::unique_ptr<Velim::ReadImageFileInterface> file;
  std::unique_ptr<Velim::ReadImageFileFrameInterface> frame;
  std::unique_ptr<Velim::FormatCodecPropertySetIterator> set;
};

TEST_F(FastProperties, FullSetInBuilderOrder) {
  const auto list = properties();
  ASSERT_EQ(list.size(), 26u);
  // The FAST index at each position of the list. It is separate from the identifier the host uses:
  // position 1 has index 25 but identifier 7.
  const int order[] = {27, 25, 1, 2, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  for (size_t i = 0; i < list.size(); ++i) {
    const auto *custom = dynamic_cast<const FASTCustomProperty *>(list[i]);
    ASSERT_NE(custom, nullptr) << i;
    EXPECT_EQ(custom->getFASTIndex(), order[i]) << i;
    EXPECT_TRUE(FASTFormatCodec::stringsEqual(list[i]->getName(), loadFASTString(FASTStrings::nameFor(order[i])))) << i;
    EXPECT_FALSE(list[i]->getDescription().isZero()) << i;
    EXPECT_EQ(list[i]->getUsage(), 1) << i;
    // Three properties, the band file name (2), the correlation (25) and the sample format (27),
    // have level 0; the rest have level 1.
    const bool hostLevel = order[i] == 2 || order[i] == 25 || order[i] == 27;
    EXPECT_EQ(list[i]->getLevel(), hostLevel ? 0 : 1) << i;
  }
  EXPECT_EQ(list[0]->getIdentifier(), 14);
  EXPECT_EQ(list[1]->getIdentifier(), 7);
  EXPECT_EQ(list[2]->getIdentifier(), 0);
  EXPECT_TRUE(list[2]->isRequired());
  EXPECT_FALSE(list[3]->isRequired());
  EXPECT_FALSE(list[1]->isRequired());
  EXPECT_TRUE(list[1]->isContextSensitive());

  EXPECT_EQ(as<FASTSampleFormat>(list[0]).getSampleFormat(), 0);
  EXPECT_EQ(as<FASTBandType>(list[2]).getSelectedIndex(), 0);
  EXPECT_EQ(as<FASTBandType>(list[2]).numMembers(), 9);
  EXPECT_EQ(text(as<FASTBandFilenameProperty>(list[3]).getValue()), "L71TEST_B10.FST");
  EXPECT_EQ(as<FASTMapProjectionType>(list[4]).getSelectedIndex(), 26);
  // The last of the 31 members, index 30, is the one that unknown projection codes select.
  EXPECT_EQ(as<FASTMapProjectionType>(list[4]).numMembers(), 31);
  EXPECT_TRUE(FASTFormatCodec::stringsEqual(as<FASTMapProjectionType>(list[4]).getMember(30)->getName(),
                                            loadFASTString(25170)));
  EXPECT_EQ(text(as<FASTEllipsoid>(list[5]).getValue()), product.ellipsoid);
  EXPECT_EQ(text(as<FASTDatum>(list[6]).getValue()), product.datum);
  const auto &params = as<FASTUSGSParams>(list[7]);
  for (int k = 0; k < 15; ++k) EXPECT_EQ(params.param(k), product.usgsParams[k]) << k;
  // There are 15 parameters, so index 15 lies just past the end and gives an empty text.
  EXPECT_STREQ(params.param(15), "");
  EXPECT_EQ(as<FASTZoneNum>(list[8]).getValue(), 12);
  EXPECT_EQ(as<FASTZoneNum>(list[8]).getMaximum(), 12);
  EXPECT_EQ(as<FASTCenterPixelNumber>(list[9]).getValue(), 12);
  EXPECT_EQ(as<FASTCenterLineNumber>(list[10]).getValue(), 6);
  EXPECT_EQ(as<FASTOffset>(list[11]).getValue(), -3);
  EXPECT_DOUBLE_EQ(as<FASTOrientationAngle>(list[12]).getValue(), 8.5);
  EXPECT_DOUBLE_EQ(as<FASTSunElevationAngle>(list[13]).getValue(), 56);
  EXPECT_DOUBLE_EQ(as<FASTSunAzimuthAngle>(list[14]).getValue(), 131.5);
  EXPECT_EQ(text(as<FASTReqId>(list[15]).getValue()), product.requestId);
  // The request identifier fills 20 characters, so the comparison above would show a lost last
  // character.
  EXPECT_EQ(product.requestId.size(), 20u);
  EXPECT_EQ(text(as<FASTLocationFirst>(list[16]).getValue()), product.locationFirst);
  const auto &date = as<FASTAcquisitionDateFirst>(list[17]);
  // The header's "20000729" is split into year, month and day.
  EXPECT_EQ(date.getYear(), 2000);
  EXPECT_EQ(date.getMonth(), 7);
  EXPECT_EQ(date.getDay(), 29);
  EXPECT_DOUBLE_EQ(as<FASTLookAngle>(list[18]).getValue(), 0.0);
  EXPECT_EQ(text(as<FASTLocationLast>(list[19]).getValue()), product.locationLast);
  EXPECT_EQ(as<FASTProductType>(list[20]).getSelectedIndex(), 0);
  EXPECT_EQ(as<FASTProductType>(list[20]).numMembers(), 4);
  EXPECT_EQ(as<FASTProductSize>(list[21]).numMembers(), 3);
  EXPECT_EQ(as<FASTTypeOfProcessing>(list[22]).numMembers(), 3);
  EXPECT_EQ(as<FASTResampling>(list[23]).getSelectedIndex(), 1);
  EXPECT_EQ(as<FASTResampling>(list[23]).numMembers(), 8);
  EXPECT_DOUBLE_EQ(as<FASTBias>(list[24]).getValue(), -6.2);
  EXPECT_DOUBLE_EQ(as<FASTGain>(list[25]).getValue(), 0.78);
}

TEST_F(FastProperties, Correlation) {
  // Cleared before the set is built, so that the first recorded call belongs to this product.
  Velim::testing::clearCorrelationCSInfoCalls();
  const auto list = properties();
  ASSERT_GE(list.size(), 2u);
  const auto &correlation = as<FASTCorrelation>(list[1]);
  // Lower left, not upper left.
  EXPECT_DOUBLE_EQ(correlation.getInsertionPoint().getX(), 400000.0);
  // The centre's northing is 4499820 in the header tests. Half the height is 6 lines of 30, or
  // 180, which puts the lower edge at 4499640.
  EXPECT_DOUBLE_EQ(correlation.getInsertionPoint().getY(), 4499640.0);
  EXPECT_DOUBLE_EQ(correlation.getInsertionPoint().getZ(), 0.0);
  EXPECT_DOUBLE_EQ(correlation.getResolution().getX(), 30.0);
  EXPECT_DOUBLE_EQ(correlation.getResolution().getY(), 30.0);
  EXPECT_DOUBLE_EQ(correlation.getScale().getX(), 1.0);
  EXPECT_DOUBLE_EQ(correlation.getRotation(), 0.0);
  EXPECT_EQ(correlation.getResolutionUnits(), 4);
  EXPECT_EQ(correlation.getImageWidth(), 24);
  EXPECT_EQ(correlation.getImageHeight(), 12);
  EXPECT_TRUE(correlation.isValid());
  ASSERT_TRUE(correlation.hasHorizontalEPSG());
  // EPSG numbers the northern UTM zones on WGS84 from 32601, so zone 12 is 32612.
  EXPECT_EQ(correlation.getHorizontalEPSG(), 32612);
  ASSERT_TRUE(correlation.hasCoordinateSystemDescription());
  Velim::StringBuffer description;
  ASSERT_TRUE(correlation.getCoordinateSystemDescription(description));
  EXPECT_EQ(description.utf8(), "UTM zone 12, WGS84");
  const auto calls = Velim::testing::correlationCSInfoCalls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0].function, "getHorizontalEPSG");
  // 4 is the datum code for WGS84, 2 the system code for UTM and 12 the zone.
  EXPECT_EQ(calls[0].arguments, (std::vector<int>{4, 2, 12, 0}));
}

struct SystemCase {
  const char *projection, *datum, *zone;
  std::vector<std::string> functions;  // the description calls after the EPSG look-up
  // Runs parallel to `functions`: entry i holds the arguments of call i.
  std::vector<std::vector<int>> arguments;
  bool epsgPresent;
};

TEST_F(FastProperties, CoordinateSystemPathPerProjection) {
  // The projection chooses the description call. UTM passes datum, system and zone; state plane
  // first looks up zone 3101 and then asks with datum 1 and the number 23101; any projection with
  // system code 0, such as LCC here, passes the datum alone. The unknown datum XYZ becomes code 0,
  // and then no EPSG code is present.
  const SystemCase cases[] = {
      {"UTM", "NAD83", "12", {"getDescZoneNum"}, {{2, 2, 12}}, true},
      {"STPL", "NAD27", "3101", {"getStatePlaneEnumFromUSGSNum", "getDescStatePlane"}, {{3101}, {1, 23101}}, false},
      {"LCC", "WGS84", "0", {"getDescGeo"}, {{4}}, true},
      {"UTM", "XYZ", "12", {"getDescZoneNum"}, {{0, 2, 12}}, false},
  };
  for (const SystemCase &c : cases) {
    product.projection = c.projection;
    product.datum = c.datum;
    product.zone = c.zone;
    Velim::testing::clearCorrelationCSInfoCalls();
    const auto list = properties();
    ASSERT_GE(list.size(), 2u);
    const auto &correlation = as<FASTCorrelation>(list[1]);
    // The code is present only when the host knew it.
    EXPECT_EQ(correlation.hasHorizontalEPSG(), c.epsgPresent) << c.projection << " " << c.datum;
    auto calls = Velim::testing::correlationCSInfoCalls();
    // One more than the listed functions, because the EPSG look-up comes first; this is also why
    // the calls are read from i + 1.
    ASSERT_EQ(calls.size(), c.functions.size() + 1) << c.projection;
    for (size_t i = 0; i < c.functions.size(); ++i) {
      EXPECT_EQ(calls[i + 1].function, c.functions[i]) << c.projection;
      EXPECT_EQ(calls[i + 1].arguments, c.arguments[i]) << c.projection;
    }
  }
}

TEST(FastPropertyCodes, DatumAndSystem) {
  // Case is ignored, and an incomplete, empty or unknown name such as "NAD2" gives 0.
  const std::pair<const char *, int> datums[] = {{"WGS84", 4}, {"wgs84", 4},  {"NAD2", 0},   {"NAD27", 1}, {"NAD83", 2},
                                                 {"WGS72", 3}, {"OldHaw", 5}, {"Puerto", 6}, {"", 0}};
  for (const auto &[datum, code] : datums) EXPECT_EQ(FASTCorrelation::datumCode(datum), code) << datum;
  // The argument is the projection index from the header: 26 is UTM, 23 state plane and 11 LCC.
  EXPECT_EQ(FASTCorrelation::systemCode(26), 2);
  EXPECT_EQ(FASTCorrelation::systemCode(23), 3);
  EXPECT_EQ(FASTCorrelation::systemCode(11), 0);
}

TEST_F(FastProperties, BandTypesAndMissingBiasGain) {
  product.bands = "123457L8H";
  // The member index does not follow the band list to the end: band 8, eighth in the list, selects
  // member 8, and H, the ninth, selects member 7.
  const int selected[] = {0, 1, 2, 3, 4, 5, 6, 8, 7};
  for (int i = 0; i < 9; ++i) {
    const auto list = properties(i);
    ASSERT_GE(list.size(), 3u);
    EXPECT_EQ(as<FASTBandType>(list[2]).getSelectedIndex(), selected[i]) << i;
    // The ninth band of the list has no radiometric entry.
    EXPECT_EQ(list.size(), i == 8 ? 24u : 26u) << i;
  }
}

TEST_F(FastProperties, OpenById) {
  // Called for the frame it opens; the returned list is not needed.
  properties();
  // Pairs of host identifier and FAST index.
  const std::pair<int, int> cases[] = {{7, 25}, {14, 27}, {0, 1}};
  for (const auto &[identifier, index] : cases) {
    std::unique_ptr<FormatCodecPropertyInterface> found(frame->openPropertyById(identifier));
    ASSERT_NE(found, nullptr) << identifier;
    EXPECT_EQ(dynamic_cast<FASTCustomProperty *>(found.get())->getFASTIndex(), index) << identifier;
  }
  EXPECT_NE(
      dynamic_cast<FASTCorrelation *>(std::unique_ptr<FormatCodecPropertyInterface>(frame->openPropertyById(7)).get()),
      nullptr);
  EXPECT_EQ(frame->openPropertyById(3), nullptr);
}

TEST_F(FastProperties, OpenByName) {
  properties();
  std::unique_ptr<FormatCodecPropertyInterface> reqId(frame->openPropertyByName(loadFASTString(25192)));
  ASSERT_NE(reqId, nullptr);
  EXPECT_EQ(text(as<FASTReqId>(reqId.get()).getValue()), product.requestId);
  // A name that matches no property of the set gives null, whether it is made up or loaded from
  // the resources as below.
  EXPECT_EQ(frame->openPropertyByName(Velim::StringBuffer::fromUtf16(u"No such property")), nullptr);
  EXPECT_EQ(frame->openPropertyByName(loadFASTString(25228)), nullptr);
}

TEST(FastPropertyBuilder, RefusesWhatItCannotDescribe) {
  // Without a data set the builder gives null instead of an empty set.
  EXPECT_EQ(buildFASTPropertySet(Velim::FileSpecifier(), nullptr, 0), nullptr);
}

}  // namespace
