/*
 * Writes small FAST products to disk, opens them as FASTDataSet and compares the status and the
 * parsed values with what was written. A test edits `product`, and the edit takes effect when the
 * product is next written, which open() does before it constructs the data set. Faults in the
 * header text or its length end as BadHeader, while missing or wrongly sized band files decide
 * between Valid, SomeBandsInvalid and NoValidBand. The two FastText tests call the text helpers
 * directly and need no product.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "FASTText.h"
#include "FastTestProduct.h"

namespace {

using fasttest::FieldOverride;
using fasttest::LineEnds;

class FastHeader : public ::testing::Test, public FastTestProduct {
 protected:
  // Rewrites the files on every call, so a test can loop over changes to `product`. It also undoes
  // changes made directly to the files on disk.
  std::unique_ptr<FASTDataSet> open() {
    write();
    return std::make_unique<FASTDataSet>(&codec, header(), FASTFormatCodec::KindHRF);
  }
};

TEST_F(FastHeader, LineEndModesParseAlike) {
  for (LineEnds mode : {LineEnds::None, LineEnds::LF, LineEnds::CRLF}) {
    product.lineEnds = mode;
    const auto data = open();
    ASSERT_EQ(data->getStatus(), FASTDataSet::Valid) << static_cast<int>(mode);
    const AdmHeader &adm = data->adm();
    EXPECT_STREQ(adm.requestId(), "REQ-0123456789ABCDEF");
    EXPECT_STREQ(adm.locationFirst(), "037/034");
    EXPECT_STREQ(adm.acquisitionDate(), "20000729");
    EXPECT_STREQ(adm.locationLast(), "037/035");
    // Coded fields come back as table indexes: 0 is MAP ORIENTED here and 1 is CC resampling, as
    // CodeTables lists them.
    EXPECT_EQ(adm.productType(), 0);
    EXPECT_EQ(adm.resampling(), 1);
    EXPECT_EQ(adm.pixelsPerLine(), 24);
    EXPECT_EQ(adm.linesPerBand(), 12);
    EXPECT_EQ(adm.recordSize(), 24);
    EXPECT_DOUBLE_EQ(adm.pixelSize(), 30.0);
    EXPECT_EQ(adm.bandCount(), 7);
    EXPECT_EQ(data->validBandCount(), 7);
    const GeoHeader &geo = data->geo();
    EXPECT_EQ(geo.mapProjection(), 26);
    EXPECT_STREQ(geo.ellipsoid(), "WGS84");
    EXPECT_STREQ(geo.datum(), "WGS84");
    EXPECT_STREQ(geo.usgsParam(1), "6356752.3");
    EXPECT_EQ(geo.zone(), 12);
    EXPECT_DOUBLE_EQ(geo.point(GeoHeader::UpperLeft).longitude, -112.5);
    EXPECT_DOUBLE_EQ(geo.point(GeoHeader::UpperLeft).latitude, 40 + 15.0 / 60 + 30.0 / 3600);
    EXPECT_DOUBLE_EQ(geo.point(GeoHeader::Center).northing, 4499820.0);
    EXPECT_EQ(geo.centerPixel(), 12);
    EXPECT_EQ(geo.centerLine(), 6);
    EXPECT_EQ(geo.offset(), -3);
    EXPECT_DOUBLE_EQ(geo.orientation(), 8.5);
    EXPECT_DOUBLE_EQ(geo.sunElevation(), 56);
    EXPECT_DOUBLE_EQ(geo.sunAzimuth(), 131.5);
    EXPECT_DOUBLE_EQ(data->radio().bias(5), -0.35);
    EXPECT_DOUBLE_EQ(data->radio().gain(5), 0.044);
  }
}

// Every label and fixed text, by record and column (the first character, and the last one of the fixed
// texts); one changed character breaks the header.
TEST_F(FastHeader, EachLabelIsChecked) {
  const std::pair<int, int> labels[] = {
      {0, 0},   {0, 28},   {0, 51},   {0, 80},   {0, 98},  {0, 101}, {0, 113}, {0, 120}, {0, 139},  {0, 140},
      {0, 183}, {0, 640},  {0, 672},  {0, 720},  {0, 751}, {0, 824}, {0, 847}, {0, 919}, {0, 940},  {0, 960},
      {0, 985}, {0, 1040}, {0, 1520}, {0, 1534}, {1, 0},   {1, 49},  {2, 0},   {2, 14},  {2, 35},   {2, 65},
      {2, 505}, {2, 560},  {2, 640},  {2, 720},  {2, 800}, {2, 880}, {2, 960}, {2, 974}, {2, 1040}, {2, 1065}};
  for (const auto &[record, column] : labels) {
    // The whole list is replaced, so one label at a time is spoiled and the earlier ones are
    // intact again.
    product.overrides = {FieldOverride{record, column, "#"}};
    EXPECT_EQ(status(), FASTDataSet::BadHeader) << "record " << record << " column " << column;
  }
}

TEST_F(FastHeader, LabelsAndFixedTextsIgnoreCase) {
  product.overrides = {{0, 120, " sensor mode =normal"}, {2, 0, "geometric data"}, {1, 0, "biases and gains"}};
  EXPECT_EQ(status(), FASTDataSet::Valid);
}

// One text for a coded field of record 0, with its column, its width and the index it must parse
// to.
struct CodeCase {
  int column, width;
  const char *text;
  int expected;  // -1: the header is refused
};

TEST_F(FastHeader, CodeTables) {
  const CodeCase cases[] = {{654, 18, "MAP ORIENTED", 0},
                            {654, 18, "orbit oriented", 1},
                            {654, 18, "USER ORIENTED", 2},
                            {654, 18, "TRUENORTH ORIENTED", 3},
                            {654, 18, "SIDEWAYS", -1},
                            {687, 10, "FULL SCENE", 0},
                            {687, 10, "SUBSCENE", 1},
                            {687, 10, "MULTISCENE", 2},
                            {687, 10, "HALF", -1},
                            {740, 11, "SYSTEMATIC", 0},
                            {740, 11, "PRECISION", 1},
                            {740, 11, "TERRAIN", 2},
                            {740, 11, "NONE", -1},
                            {764, 2, "NN", 0},
                            {764, 2, "cc", 1},
                            {764, 2, "MF", 2},
                            {764, 2, "BI", 3},
                            {764, 2, "KD", 4},
                            {764, 2, "16", 5},
                            {764, 2, "8 ", 6},
                            {764, 2, "DW", 7},
                            {764, 2, "XX", -1}};
  for (const CodeCase &c : cases) {
    std::string field(c.text);
    // An override replaces as many characters as it holds, so a short text is padded with blanks
    // to cover the field. "MAP ORIENTED" has 12 characters and gets 6 blanks; otherwise the tail
    // of the default text could remain.
    field.resize(static_cast<size_t>(c.width), ' ');
    product.overrides = {{0, c.column, field}};
    const auto data = open();
    if (c.expected < 0) {
      EXPECT_EQ(data->getStatus(), FASTDataSet::BadHeader) << c.text;
      continue;
    }
    ASSERT_EQ(data->getStatus(), FASTDataSet::Valid) << c.text;
    const AdmHeader &adm = data->adm();
    const int got = c.column == 654   ? adm.productType()
                    : c.column == 687 ? adm.productSize()
                    : c.column == 740 ? adm.typeOfProcessing()
                                      : adm.resampling();
    EXPECT_EQ(got, c.expected) << c.text;
  }
}

TEST_F(FastHeader, ProjectionCodes) {
  // Unlike the code tables above, an unknown or empty projection does not refuse the header. It
  // maps to 30, the index after WVII, and case is ignored.
  const std::pair<const char *, int> cases[] = {{"AKC", 0},   {"LCC", 11}, {"stpl", 23}, {"UTM", 26},
                                                {"WVII", 29}, {"XYZ", 30}, {"TMXX", 30}, {"", 30}};
  for (const auto &[code, index] : cases) {
    product.projection = code;
    const auto data = open();
    ASSERT_EQ(data->getStatus(), FASTDataSet::Valid) << code;
    EXPECT_EQ(data->geo().mapProjection(), index) << code;
  }
}

TEST_F(FastHeader, NumericRules) {
  // Some fields refuse the header when they hold zero, a negative number, letters or a number out
  // of range. Others are tolerant: "garbage" at column 931 and "x" at column 153 leave it valid.
  const std::pair<FieldOverride, int> cases[] = {
      {{0, 842, "    0"}, FASTDataSet::BadHeader}, {{0, 864, "  -12"}, FASTDataSet::BadHeader},
      {{0, 870, "  abc"}, FASTDataSet::BadHeader}, {{0, 983, "16"}, FASTDataSet::BadHeader},
      {{0, 1011, " 7"}, FASTDataSet::BadHeader},   {{0, 931, "garbage"}, FASTDataSet::Valid},
      {{0, 153, "x"}, FASTDataSet::Valid}};
  for (const auto &[field, expected] : cases) {
    product.overrides = {field};
    EXPECT_EQ(status(), expected) << field.column << " '" << field.text << "'";
  }
}

TEST(FastText, FilterBandList) {
  // The filter keeps the first occurrence of 1, 2, 3, 4, 5, 7, 8, H and L in the order given and
  // drops the rest, 6 included. "11H1" becomes "1H". At most nine characters survive, so ten with
  // the terminator are enough.
  const std::pair<const char *, const char *> cases[] = {
      {"1234567 8", "1234578"}, {"12HL", "12HL"}, {"11H1", "1H"}, {"", ""}, {"6 6 x", ""}, {"LH87543211", "LH8754321"}};
  for (const auto &[text, expected] : cases) {
    char out[10];
    EXPECT_EQ(filterBandList(text, out), static_cast<int>(std::strlen(expected))) << text;
    EXPECT_STREQ(out, expected) << text;
  }
}

TEST(FastText, FieldHelpers) {
  char out[8];
  // Five characters from index 2 are two blanks, "cd" and a blank. The last argument trims blanks
  // at the end, not those in front.
  extractField(out, "ab  cd   ", 2, 5, true);
  EXPECT_STREQ(out, "  cd");
  extractField(out, "ab  cd   ", 2, 5, false);
  EXPECT_STREQ(out, "  cd ");
  std::strcpy(out, "keep");
  // A negative start, a zero length and a null source leave the output untouched, so "keep" must
  // survive the three calls.
  extractField(out, "abc", -1, 2, true);
  extractField(out, "abc", 0, 0, true);
  extractField(out, nullptr, 0, 2, true);
  EXPECT_STREQ(out, "keep");
  char blanks[] = " a b  c ";
  removeBlanks(blanks);
  EXPECT_STREQ(blanks, "abc");
}

TEST_F(FastHeader, NoBandsListedIsRefused) {
  // Band 6 is filtered out, which leaves an empty list.
  product.bands = "6 6";
  EXPECT_EQ(status(), FASTDataSet::BadHeader);
}

TEST_F(FastHeader, HeaderSizeLimit) {
  product.lineEnds = LineEnds::None;
  // Without line ends the three records take 4608 bytes, so 392 more reach 5000, the largest size
  // accepted. One byte more is refused.
  product.trailingBytes = 5000 - 3 * 1536;
  EXPECT_EQ(status(), FASTDataSet::Valid);
  product.trailingBytes += 1;
  EXPECT_EQ(status(), FASTDataSet::BadHeader);
}

TEST_F(FastHeader, ShortOrMissingHeaderIsRefused) {
  write();
  {
    // The inner block closes the file before it is read. Two records of blanks are one record
    // short.
    std::ofstream cut(written.header, std::ios::binary | std::ios::trunc);
    cut << std::string(2 * 1536, ' ');
  }
  EXPECT_EQ(FASTDataSet(&codec, header(), FASTFormatCodec::KindHRF).getStatus(), FASTDataSet::BadHeader);
  std::ofstream(written.header, std::ios::trunc).close();
  EXPECT_EQ(FASTDataSet(&codec, header(), FASTFormatCodec::KindHRF).getStatus(), FASTDataSet::BadHeader);
  EXPECT_EQ(FASTDataSet(&codec, Velim::FileSpecifier::fromUtf8(folder.file("none.FST")), 1).getStatus(),
            FASTDataSet::BadHeader);
}

// Band sizes around the bounds P x L and P x L + min(L - 1, 1024), for L below and above 1024.
TEST_F(FastHeader, BandSizeRule) {
  product.bands = "1";
  product.pixelsPerLine = 3;
  for (int lines : {5, 1100}) {
    product.linesPerBand = lines;
    // For 3 pixels and 5 lines the slack is 4, so 15 to 19 bytes pass while 14 and 20 fail. For
    // 1100 lines the cap of 1024 applies, giving 3300 to 4324. With one band listed, a wrong size
    // leaves no valid band.
    const long slack = std::min(lines - 1, 1024);
    const std::pair<long, int> cases[] = {{-1, FASTDataSet::NoValidBand},
                                          {0, FASTDataSet::Valid},
                                          {slack, FASTDataSet::Valid},
                                          {slack + 1, FASTDataSet::NoValidBand}};
    for (const auto &[delta, expected] : cases) {
      product.sizeDelta = {{'1', delta}};
      EXPECT_EQ(status(), expected) << "L " << lines << " delta " << delta;
    }
  }
}

TEST_F(FastHeader, SizeProductDoesNotOverflow) {
  product.bands = "1";
  // 99999 x 99999 is 9999800001, which does not fit in 32 bits, so the expected size has to be
  // computed in 64.
  product.pixelsPerLine = 99999;
  product.linesPerBand = 99999;
  // The band written holds 99999 x 1 bytes, far below the 64-bit product the header asks for.
  product.sizeDelta = {{'1', -99999L * 99998}};
  EXPECT_EQ(status(), FASTDataSet::NoValidBand);
}

// A band file of 2 GiB or more lies beyond the stream's 32-bit positions: it is found but not valid,
// also when its size is the one the header gives (46341 x 46341 bytes). The files are sparse.
TEST_F(FastHeader, BandFilesOf2GiBOrMoreAreNotValid) {
  product.bands = "12";
  product.overrides = {{0, 842, "46341"}, {0, 864, "46341"}, {0, 870, "46341"}};
  write();
  // 46341 squared is 2147488281, which is 4633 bytes past 2^31. The data set is constructed
  // directly below because open() would write the bands anew and lose the new size.
  for (const std::string &band : written.bandFiles) std::filesystem::resize_file(band, 46341ULL * 46341ULL);
  EXPECT_EQ(FASTDataSet(&codec, header(), FASTFormatCodec::KindHRF).getStatus(), FASTDataSet::NoValidBand);
  product.overrides.clear();
  write();
  // Band 1 keeps its proper size, so the outcome is SomeBandsInvalid instead of NoValidBand.
  std::filesystem::resize_file(written.bandFiles[1], 1ULL << 31);
  EXPECT_EQ(FASTDataSet(&codec, header(), FASTFormatCodec::KindHRF).getStatus(), FASTDataSet::SomeBandsInvalid);
}

TEST_F(FastHeader, OutcomeOfFoundBands) {
  product.bands = "123";
  // A listed band whose file is missing does not count against the product as long as a valid one
  // is found.
  product.omitBands = {'2'};
  EXPECT_EQ(status(), FASTDataSet::Valid);
  // A band of 24 x 12 pixels may have 288 to 299 bytes, so 1000 extra bytes spoil band 3 while
  // band 1 stays valid.
  product.sizeDelta = {{'3', 1000}};
  EXPECT_EQ(status(), FASTDataSet::SomeBandsInvalid);
  product.sizeDelta = {{'1', 1000}, {'3', -1}};
  EXPECT_EQ(status(), FASTDataSet::NoValidBand);
  product.omitBands = {'1', '2', '3'};
  EXPECT_EQ(status(), FASTDataSet::NoValidBand);
}

TEST_F(FastHeader, SwappedRadiometricTitlesSwapBiasAndGain) {
  product.gainsFirst = true;
  const auto data = open();
  ASSERT_EQ(data->getStatus(), FASTDataSet::Valid);
  // These are the values the property tests find without gainsFirst, so the titles, not the order
  // of the columns, decide which number is the bias.
  EXPECT_DOUBLE_EQ(data->radio().bias(0), -6.2);
  EXPECT_DOUBLE_EQ(data->radio().gain(0), 0.78);
}

TEST_F(FastHeader, BiasAndGainFollowTheBandList) {
  product.bands = "123457L8H";
  const auto data = open();
  ASSERT_EQ(data->getStatus(), FASTDataSet::Valid);
  ASSERT_EQ(data->validBandCount(), 9);
  double bias = 0, gain = 0;
  // The index is a position in the band list, not a band number: 6 is L. The ninth band, index 8,
  // has no radiometric entry, and indexes outside the list are refused as well.
  ASSERT_TRUE(data->getBiasGain(6, bias, gain));
  EXPECT_DOUBLE_EQ(bias, -5.0);
  EXPECT_DOUBLE_EQ(gain, 0.97);
  EXPECT_FALSE(data->getBiasGain(8, bias, gain));
  EXPECT_FALSE(data->getBiasGain(9, bias, gain));
  EXPECT_FALSE(data->getBiasGain(-1, bias, gain));
}

TEST_F(FastHeader, HemispheresSignTheAngles) {
  // 112 degrees 30 minutes east gives +112.5 and 40 degrees 15 minutes south gives -40.25. The
  // last two values are the corner's map coordinates, which insertionPoint() takes from the lower
  // left.
  product.points[GeoHeader::LowerLeft] = {"112", "30", "0.0", 'E', "40", "15", "0.0", 'S', "1.5", "2.5"};
  const auto data = open();
  ASSERT_EQ(data->getStatus(), FASTDataSet::Valid);
  EXPECT_DOUBLE_EQ(data->geo().point(GeoHeader::LowerLeft).longitude, 112.5);
  EXPECT_DOUBLE_EQ(data->geo().point(GeoHeader::LowerLeft).latitude, -40.25);
  EXPECT_DOUBLE_EQ(data->insertionPoint().getX(), 1.5);
  EXPECT_DOUBLE_EQ(data->insertionPoint().getY(), 2.5);
}

}  // namespace
