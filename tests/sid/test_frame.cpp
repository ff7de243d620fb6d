// The read file and its frame over synthetic stages: the pixel formats and which get rows, the reduced
// sizes offered, the host's correlations (sized, appended, borrowed) and what a failed open leaves.
#include <memory>

#include "MrSidCorrelation.h"
#include "MrSidFormatCodec.h"
#include "MrSidReadFile.h"
#include "MrSidReadFileFrame.h"
#include "MrSidSampleFormat.h"
#include "MrSidStrings.h"
#include "SidFixture.h"
#include "velimcore/FormatCodecExternalCorrelation.h"
#include "velimcore/FormatCodecPropertySetIterator.h"
#include "velimcore/RowIteratorInterface.h"

using namespace SidTest;

namespace {

const std::u16string kPath = u"/synthetic/frame.sid";

// The caller owns the file. Register the stage and set the correlation provider before calling
// this: opening the file already takes its reference to the stage and asks the provider, and
// neither is repeated by the tests afterwards.
std::unique_ptr<Velim::ReadImageFileInterface> openFile(Velim::ImageFormatCodec &codec) {
  return std::unique_ptr<Velim::ReadImageFileInterface>(codec.openReadFile(fileOf(kPath)));
}

// The host holds a world-file placement for the file (sized by the frame) and a ready correlation.
void provideHostCorrelations() {
  // The set gets three entries in a fixed order that the tests rely on: the external placement, a
  // valid correlation at (7, 8), and one never marked valid. Frames are expected to pass on the
  // first two, so a count of 3 from the host's side would mean that the invalid one got through.
  Velim::testing::setExternalCorrelationProvider([](const Velim::FileSpecifier &, auto &set) {
    Velim::FormatCodecExternalCorrelation external;
    external.getSource().setPlacement(100, 200, 1, 1);
    set.appendProperty(external);
    Velim::FormatCodecCorrelation ready;
    ready.setInsertionPoint(Velim::Point3d(7, 8, 0));
    ready.setValid(true);
    set.appendProperty(ready);
    Velim::FormatCodecCorrelation invalid;
    set.appendProperty(invalid);
  });
}

}  // namespace

// Pairs what the frame reports with what its row iterator delivers, since the two differ for RGB:
// the frame says 24 bits per pixel, but each pixel arrives in 4 bytes.
struct FormatCase {
  const char *name;
  QVIColorSpace space;
  uint16_t bands;
  QVISampleType type;
  int colorModel, dataModel, bitsPerPixel;
  int bytesPerPixelDelivered;  // 0: no row iterator
};

void PrintTo(const FormatCase &c, std::ostream *out) { *out << c.name; }

class PixelFormat : public SidFixture, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(PixelFormat, ModelsBitsAndRows) {
  const FormatCase &c = GetParam();
  // 20 columns by 10 rows; the two sizes differ so that swapped width and height would fail the
  // row checks below.
  add(kPath, Layout{c.name, c.space, c.bands, c.type, 0}, 20, 10);
  MrSidFormatCodec codec;
  auto file = openFile(codec);
  std::unique_ptr<Velim::ReadImageFileFrameInterface> frame(file->openFrame(0));
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->getColorModel(), c.colorModel);
  EXPECT_EQ(frame->getDataModel(), c.dataModel);
  EXPECT_EQ(frame->getBitsPerPixel(), c.bitsPerPixel);
  std::unique_ptr<Velim::RowIteratorInterface> rows(frame->createRowIterator());
  if (c.bytesPerPixelDelivered == 0) {
    // A layout without rows still opens as a frame and reports its models and bits; the refusal
    // shows as a null iterator, which a caller has to test for.
    EXPECT_FALSE(rows);
  } else {
    ASSERT_TRUE(rows);
    // For 20 columns that is 20 bytes for 8-bit grey, 40 for 16-bit grey and 80 for RGB.
    EXPECT_EQ(rows->bytesPerRow(), 20 * c.bytesPerPixelDelivered);
    EXPECT_EQ(rows->numRows(), 10);
  }
}

// Unsigned 16-bit RGB is delivered as 4-byte pixels of the samples' high bytes; RGB of other samples
// wider than a byte gets no rows, like every layout other than grey and RGB.
INSTANTIATE_TEST_SUITE_P(
    Table, PixelFormat,
    ::testing::Values(FormatCase{"grey8", QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT8, 3, 1, 8, 1},
                      FormatCase{"grey16", QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT16, 0, 2, 16, 2},
                      FormatCase{"rgb8", QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_UINT8, 1, 3, 24, 4},
                      FormatCase{"rgbSigned8", QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_SINT8, 1, 3, 24, 4},
                      FormatCase{"rgb16", QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_UINT16, 1, 3, 24, 4},
                      FormatCase{"rgbSigned16", QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_SINT16, 0, 4, 64, 0},
                      FormatCase{"rgbFloat32", QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_FLOAT32, 0, 4, 64, 0},
                      FormatCase{"rgbFloat64", QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_FLOAT64, 0, 4, 64, 0},
                      FormatCase{"greyFloat32", QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_FLOAT32, 0, 4, 64, 0},
                      FormatCase{"greySigned16", QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_SINT16, 0, 4, 64, 0},
                      FormatCase{"cmyk8", QVI_COLORSPACE_CMYK, 4, QVI_SAMPLE_UINT8, 0, 4, 64, 0},
                      FormatCase{"rgbAlpha8", QVI_COLORSPACE_RGB_ALPHA, 4, QVI_SAMPLE_UINT8, 0, 4, 64, 0}),
    [](const auto &info) { return std::string(info.param.name); });

using ReadFile = SidFixture;

// No stage is registered, so the open fails, yet the codec still returns a file. The failure comes
// out later, as a null frame, while the answers about the codec, the counts and the path go on
// working.
TEST_F(ReadFile, AFileThatDoesNotOpenHasOneFrameThatIsNull) {
  MrSidFormatCodec codec;
  auto file = openFile(codec);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->numFrames(), 1);
  EXPECT_EQ(file->openFrame(0), nullptr);
  EXPECT_EQ(file->getCodec(), &codec);
  EXPECT_EQ(file->numFiles(), 1);
  // Index 4 is beyond the single file counted above and still gives its path.
  EXPECT_EQ(file->getFileSpecifierAt(4).string().utf16(), kPath);
}

TEST_F(ReadFile, AnyIndexGivesTheOneFrameOfTheImage) {
  add(kPath, kGrey8, 30, 20);
  MrSidFormatCodec codec;
  auto file = openFile(codec);
  std::unique_ptr<Velim::ReadImageFileFrameInterface> frame(file->openFrame(3));
  ASSERT_TRUE(frame);
  int rows = 0, columns = 0;
  // Rows come first here, whereas the stage was added with its width first: 30 by 20 gives 20 rows
  // and 30 columns.
  frame->getSize(rows, columns);
  EXPECT_EQ(rows, 20);
  EXPECT_EQ(columns, 30);
  // The frame was opened with index 3 but reports 0, its real place, not the index it was asked
  // for.
  EXPECT_EQ(frame->getFrameIndex(), 0);
  EXPECT_EQ(frame->getFrameTypeCode(), 3);
  for (int kind : {0, 2, 3}) EXPECT_TRUE(frame->supportsIteratorKind(kind)) << kind;
  for (int kind : {1, 4}) EXPECT_FALSE(frame->supportsIteratorKind(kind)) << kind;
}

TEST_F(ReadFile, ReleasesItsReaderWhenDeleted) {
  bool destroyed = false;
  add(kPath, kGrey8)->destroyed = &destroyed;
  MrSidFormatCodec codec;
  auto file = openFile(codec);
  forgetStages();
  // The registry has let go, so the read file's own reference is what keeps the stage alive, taken
  // when the file was opened and before any frame exists.
  EXPECT_FALSE(destroyed);
  file.reset();
  EXPECT_TRUE(destroyed);
}

TEST_F(ReadFile, FramesBorrowTheHostsSetAndAreDeletedInAnyOrder) {
  provideHostCorrelations();
  add(kPath, kGrey8);
  MrSidFormatCodec codec;
  auto file = openFile(codec);
  // Raw pointers, so that the test sets the order of deletion itself: the first frame goes while
  // the second is still in use.
  auto *first = file->openFrame(0);
  auto *second = file->openFrame(0);
  delete first;
  std::unique_ptr<Velim::FormatCodecPropertySetIterator> set(second->getPropertySet());
  // The two valid host entries. The image has no placement of its own and is 8-bit, so it adds no
  // property, and a set freed along with the first frame would be read here after its deletion.
  EXPECT_EQ(set->numProperties(), 2);
  delete second;
  // The property iterator is destroyed after this, at the end of the test, so its destructor must
  // not reach into the frame or the file.
  file.reset();
}

TEST_F(ReadFile, FrameSizesTheHostsExternalCorrelationsAndAppendsTheValidOnes) {
  provideHostCorrelations();
  auto stage = add(kPath, kGrey16, 64, 48);
  // Gives the image its own placement, without which the set would lack its first property.
  place(*stage, 1000, 2000, 2, -2);
  MrSidFormatCodec codec;
  auto file = openFile(codec);
  std::unique_ptr<Velim::ReadImageFileFrameInterface> frame(file->openFrame(0));
  std::unique_ptr<Velim::FormatCodecPropertySetIterator> set(frame->getPropertySet());
  // In order: the image's own correlation, the sample format that 16-bit grey brings, then the
  // host's external and ready correlations. The steps below depend on this order; the host's
  // invalid entry is left out.
  ASSERT_EQ(set->numProperties(), 4);
  set->start();
  EXPECT_NE(dynamic_cast<MrSidCorrelation *>(set->openProperty()), nullptr);
  set->step();
  EXPECT_NE(dynamic_cast<MrSidSampleFormat *>(set->openProperty()), nullptr);
  set->step();
  auto *external = dynamic_cast<Velim::FormatCodecExternalCorrelation *>(set->openProperty());
  ASSERT_NE(external, nullptr);
  // The host supplied the placement without a size, so these 48 rows and 64 columns come from the
  // frame.
  EXPECT_EQ(external->getSource().getRows(), 48);
  EXPECT_EQ(external->getSource().getColumns(), 64);
  EXPECT_EQ(external->getSource().getApplyCount(), 1);
  // The placement starts at y 200 with rows of height 1, so 48 rows bring the insertion point down
  // to 152. Without the row count the frame supplies, this could not be worked out.
  EXPECT_DOUBLE_EQ(external->getInsertionPoint().getY(), 200 - 48);
  set->step();
  auto *ready = dynamic_cast<Velim::FormatCodecCorrelation *>(set->openProperty());
  ASSERT_NE(ready, nullptr);
  EXPECT_DOUBLE_EQ(ready->getInsertionPoint().getX(), 7);
}

TEST_F(ReadFile, CorrelationByIdIsTheImagesOwnElseTheHostsFirstValidOne) {
  provideHostCorrelations();
  auto stage = add(kPath, kGrey8, 64, 48);
  MrSidFormatCodec codec;
  auto file = openFile(codec);
  std::unique_ptr<Velim::ReadImageFileFrameInterface> frame(file->openFrame(0));
  // The image has no placement yet, so the lookup falls back on the host's set. The caller owns
  // the property returned, here and in the lookups below.
  std::unique_ptr<Velim::FormatCodecPropertyInterface> host(frame->openPropertyById(Velim::PropertyIdCorrelation));
  auto *external = dynamic_cast<Velim::FormatCodecExternalCorrelation *>(host.get());
  ASSERT_NE(external, nullptr);
  // 100 belongs to the external correlation, which stands first in the set; the ready one behind
  // it would give 7.
  EXPECT_DOUBLE_EQ(external->getInsertionPoint().getX(), 100);

  // The stage gets its placement while the frame is already open, so the next lookup must ask the
  // image again and not reuse an answer from when the frame was opened.
  place(*stage, 1000, 2000, 2, -2);
  std::unique_ptr<Velim::FormatCodecPropertyInterface> own(frame->openPropertyById(Velim::PropertyIdCorrelation));
  EXPECT_NE(dynamic_cast<MrSidCorrelation *>(own.get()), nullptr);
  // Null because the image is 8-bit; 16-bit grey has a sample format, as the next test shows.
  EXPECT_EQ(frame->openPropertyById(Velim::PropertyIdSampleFormat), nullptr);
  EXPECT_EQ(frame->openPropertyById(3), nullptr);
  EXPECT_EQ(frame->openPropertyByName(Velim::StringBuffer::fromUtf8("anything")), nullptr);
}

TEST_F(ReadFile, WithoutPlacementOrHostCorrelationsThereIsNoCorrelation) {
  add(kPath, kGrey16);
  MrSidFormatCodec codec;
  auto file = openFile(codec);
  std::unique_ptr<Velim::ReadImageFileFrameInterface> frame(file->openFrame(0));
  EXPECT_EQ(frame->openPropertyById(Velim::PropertyIdCorrelation), nullptr);
  // The same frame still answers for its sample format, so the null above concerns the correlation
  // alone and not every lookup by id.
  std::unique_ptr<Velim::FormatCodecPropertyInterface> format(frame->openPropertyById(Velim::PropertyIdSampleFormat));
  EXPECT_NE(dynamic_cast<MrSidSampleFormat *>(format.get()), nullptr);
}

// The frame's sub-sampling answer for a size of `full`.
void expectSizesNamed(Velim::ReadImageFileFrameInterface *frame, Velim::Size full, Velim::Size wanted,
                      Velim::Size below, Velim::Size above) {
  // The frame offers sub-sampling through a second interface, reached by a cast across its bases.
  // The assertion that follows returns from this helper alone, so the calling test goes on after
  // it.
  auto *sampling = dynamic_cast<Velim::SubSamplingInterface *>(frame);
  ASSERT_NE(sampling, nullptr);
  // Starts from sizes that no case expects, so an output the frame leaves unwritten fails the
  // comparison.
  Velim::Size named[2] = {{-7, -7}, {-7, -7}};
  EXPECT_TRUE(sampling->getSubSampledSizes(full, wanted, named[0], named[1]));
  EXPECT_EQ(named[0].columns, below.columns);
  EXPECT_EQ(named[0].rows, below.rows);
  EXPECT_EQ(named[1].columns, above.columns);
  EXPECT_EQ(named[1].rows, above.rows);
}

// below is the smaller size offered and above the larger. Both are the same when the wanted size
// is one of the levels, when it lies past the coarsest level, or when the answer is the full size.
struct SizesCase {
  const char *name;
  Velim::Size wanted, below, above;
};

void PrintTo(const SizesCase &c, std::ostream *out) { *out << c.name; }

class SubSampledSizes : public SidFixture, public ::testing::WithParamInterface<SizesCase> {};

// For 1000 by 800 the levels are 500 by 400, 250 by 200 and 125 by 100. Wanting 240 rows gives 800
// / 240 = 3.3, between 2 and 4, so the answer is 250 by 200 and 500 by 400. Wanting 40 gives 20,
// past the last level, so both are 125 by 100. A wanted size that is zero or negative, or that has
// the full rows or columns, gives the full size twice.
TEST_P(SubSampledSizes, AroundTheWantedSize) {
  const SizesCase &c = GetParam();
  add(kPath, kGrey8, 1000, 800, 3);
  MrSidFormatCodec codec;
  auto file = openFile(codec);
  std::unique_ptr<Velim::ReadImageFileFrameInterface> frame(file->openFrame(0));
  expectSizesNamed(frame.get(), Velim::Size{1000, 800}, c.wanted, c.below, c.above);
}

// Only the rows set the ratio; 3 levels reduce 800 rows at most to 100.
INSTANTIATE_TEST_SUITE_P(Table, SubSampledSizes,
                         ::testing::Values(SizesCase{"between2And4", {300, 240}, {250, 200}, {500, 400}},
                                           SizesCase{"exactlyHalf", {500, 400}, {500, 400}, {500, 400}},
                                           SizesCase{"exactlyAnEighth", {125, 100}, {125, 100}, {125, 100}},
                                           SizesCase{"columnsRuleNothing", {999, 240}, {250, 200}, {500, 400}},
                                           SizesCase{"between1And2", {900, 700}, {500, 400}, {1000, 800}},
                                           SizesCase{"beyondTheLevels", {50, 40}, {125, 100}, {125, 100}},
                                           SizesCase{"fullColumns", {1000, 400}, {1000, 800}, {1000, 800}},
                                           SizesCase{"fullRows", {500, 800}, {1000, 800}, {1000, 800}},
                                           SizesCase{"zeroRows", {300, 0}, {1000, 800}, {1000, 800}},
                                           SizesCase{"negativeRows", {300, -240}, {1000, 800}, {1000, 800}},
                                           SizesCase{"zeroColumns", {0, 240}, {1000, 800}, {1000, 800}}),
                         [](const auto &info) { return std::string(info.param.name); });

// full is the size of the region to be reduced, which need not be the size of the frame; the image
// itself stays 1000 by 800 in every case.
struct RegionSizesCase {
  const char *name;
  int decodedLevels;  // of 6; -1 all of them
  Velim::Size full, wanted, below, above;
};

void PrintTo(const RegionSizesCase &c, std::ostream *out) { *out << c.name; }

class RegionSubSampledSizes : public SidFixture, public ::testing::WithParamInterface<RegionSizesCase> {};

// A 93 by 7 region halves to 46 by 3 and 23 by 1 with remainders dropped. Level 3 would then be 11
// by 0, so it is named with them kept, as 12 by 1, and level 4 as 6 by 1. Wanting 40 by 1 matches
// no level, so the rows decide: 7 / 1 lies between 4 and 8, which gives 23 by 1 above and 12 by 1
// below.
TEST_P(RegionSubSampledSizes, NameTheSizesTheIteratorDelivers) {
  const RegionSizesCase &c = GetParam();
  // The image claims 6 levels throughout, while the decoder may make fewer. With 3 decoded, the 6
  // by 1 of level 4 is no longer matched and the rows' neighbours, 12 by 1 and 23 by 1, are named
  // instead.
  add(kPath, kGrey8, 1000, 800, 6)->decodedLevels = c.decodedLevels;
  MrSidFormatCodec codec;
  auto file = openFile(codec);
  std::unique_ptr<Velim::ReadImageFileFrameInterface> frame(file->openFrame(0));
  expectSizesNamed(frame.get(), c.full, c.wanted, c.below, c.above);
}

// A size of one level alone names itself; a level whose size with the remainder dropped has no rows is
// named with the remainder kept; the levels go no deeper than the decoder makes them.
INSTANTIATE_TEST_SUITE_P(
    Table, RegionSubSampledSizes,
    ::testing::Values(RegionSizesCase{"threeRowsAtHalf", -1, {64, 3}, {32, 1}, {32, 1}, {32, 1}},
                      RegionSizesCase{"levelFourOfSevenRows", -1, {93, 7}, {6, 1}, {6, 1}, {6, 1}},
                      RegionSizesCase{"levelThreeKept", -1, {93, 7}, {12, 1}, {12, 1}, {12, 1}},
                      RegionSizesCase{"noSizeWithoutRows", -1, {93, 7}, {40, 1}, {12, 1}, {23, 1}},
                      RegionSizesCase{"rowsHalveExactly", -1, {93, 8}, {4, 1}, {4, 1}, {4, 1}},
                      RegionSizesCase{"oneColumn", -1, {1, 2}, {1, 1}, {1, 2}, {1, 2}},
                      RegionSizesCase{"levelBeyondTheDecoded", 3, {93, 7}, {6, 1}, {12, 1}, {23, 1}},
                      RegionSizesCase{"rowsBeyondTheDecoded", 1, {1000, 800}, {125, 100}, {500, 400}, {500, 400}}),
    [](const auto &info) { return std::string(info.param.name); });
