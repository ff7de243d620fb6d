/*
 * Exercises the codec from outside, running from a file name to its header, from the header to the
 * band files, and on to the status and the opened image. Each test builds its input in a temporary
 * folder, either as one-byte placeholder files where just the name matters or as a complete
 * product written by the fixture. A product has to be written before its header or band paths are
 * used. One codec object often serves several calls in a row, so the tests also show which state
 * it carries from one to the next.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sys/stat.h>

#include "CodecConstantAnswers.h"
#include "FASTCustomProperty.h"
#include "FastTestProduct.h"
#include "velimcore/ReadImageFileInterface.h"
#include "win32layer.h"

namespace {

using Velim::FileSpecifier;
using Velim::StringBuffer;

// Makes a one-byte file, enough where a lookup asks whether the name exists; as a header it cannot
// be read.
void touch(const std::string &path) { std::ofstream(path, std::ios::binary) << "x"; }

// A finder with one fixed answer, recording the names it was asked for.
struct FixedFinder : Velim::FindFileInterface {
  // When false, the finder declines and leaves the caller's output as it was.
  bool answer = true;
  // Handed out without a check that the file exists, so a test can make the finder point at
  // nothing.
  std::string path;
  // Kept in call order, so the last entry is the latest name the codec wanted.
  std::vector<std::string> asked;
  bool findFile(Velim::ImageFormatCodec *, const FileSpecifier &, const FileSpecifier &wanted,
                FileSpecifier &out) override {
    asked.push_back(wanted.utf8());
    if (answer) out = FileSpecifier::fromUtf8(path);
    return answer;
  }
};

struct LocateCase {
  const char *given;   // file name handed to the codec
  const char *exists;  // header file present in the folder ("" none)
  // The found check tests this for zero or more, so it relies on the codec's kinds not being
  // negative.
  int kind;            // expected kind, -1 for no header
  const char *header;  // expected header file name
};

TEST(FastLocateHeader, NameTable) {
  // The band number picks the header: 10, 60 and 90 lead to HRF, 61 and 62 to HTM, 80 to HPN. A
  // name that is itself a header is accepted with another extension, or none, and without a file
  // on disk. L71 and L72 stand in for each other, but L7X matches only itself. Letter case counts
  // in both the band part and the header's extension.
  const LocateCase cases[] = {
      {"L71TEST_B10.FST", "L71TEST_HRF.FST", FASTFormatCodec::KindHRF, "L71TEST_HRF.FST"},
      {"L71TEST_B60.FST", "L71TEST_HRF.FST", FASTFormatCodec::KindHRF, "L71TEST_HRF.FST"},
      {"L71TEST_B90.dat", "L71TEST_HRF.FST", FASTFormatCodec::KindHRF, "L71TEST_HRF.FST"},
      {"L71TEST_B61.FST", "L71TEST_HTM.FST", FASTFormatCodec::KindHTM, "L71TEST_HTM.FST"},
      {"L71TEST_B62.FST", "L71TEST_HTM.FST", FASTFormatCodec::KindHTM, "L71TEST_HTM.FST"},
      {"L71TEST_B80.FST", "L71TEST_HPN.FST", FASTFormatCodec::KindHPN, "L71TEST_HPN.FST"},
      {"L71TEST_MTL.txt", "L71TEST_HPN.FST", FASTFormatCodec::KindHPN, "L71TEST_HPN.FST"},
      {"L71TEST_HRF.any", "", FASTFormatCodec::KindHRF, "L71TEST_HRF.any"},
      {"L71TEST_HTM", "", FASTFormatCodec::KindHTM, "L71TEST_HTM"},
      {"L72TEST_B10.FST", "L71TEST_HRF.FST", FASTFormatCodec::KindHRF, "L71TEST_HRF.FST"},
      {"L71TEST_B10.FST", "L72TEST_HRF.FST", FASTFormatCodec::KindHRF, "L72TEST_HRF.FST"},
      {"L7XTEST_B10.FST", "L7XTEST_HRF.FST", FASTFormatCodec::KindHRF, "L7XTEST_HRF.FST"},
      {"L7XTEST_B10.FST", "L71TEST_HRF.FST", -1, ""},
      {"L71TEST_B10.FST", "", -1, ""},
      {"L71TEST_B10.FST", "L71TEST_HRF.fst", -1, ""},
      {"L71TEST_B99.FST", "L71TEST_HRF.FST", -1, ""},
      {"L71TEST_b10.FST", "L71TEST_HRF.FST", -1, ""},
      {"B10.FST", "", -1, ""},
      {"L71TESTXB10.FST", "L71TESTXHRF.FST", -1, ""},
  };
  for (const LocateCase &c : cases) {
    TempFolder folder;
    // An empty name leaves the folder empty.
    if (*c.exists) touch(folder.file(c.exists));
    FASTFormatCodec codec;
    FileSpecifier header;
    int kind = -1;
    const bool found = codec.locateHeader(FileSpecifier::fromUtf8(folder.file(c.given)), header, kind);
    ASSERT_EQ(found, c.kind >= 0) << c.given << " with " << c.exists;
    if (found) {
      EXPECT_EQ(kind, c.kind) << c.given;
      EXPECT_EQ(header.utf8(), folder.file(c.header)) << c.given;
    }
  }
}

TEST(FastLocateHeader, FinderComesFirstAndFallsBack) {
  TempFolder here, elsewhere;
  touch(here.file("L71TEST_HRF.FST"));
  touch(elsewhere.file("L71TEST_HRF.FST"));
  FASTFormatCodec codec;
  FixedFinder finder;
  finder.path = elsewhere.file("L71TEST_HRF.FST");
  // Hands the finder to the codec, which keeps using it: the lookups below pass none, yet still
  // consult it. The finder must therefore stay alive through them.
  codec.identifyFile(FileSpecifier::fromUtf8(here.file("L71TEST_HRF.FST")), &finder);
  FileSpecifier header;
  int kind = 0;
  ASSERT_TRUE(codec.locateHeader(FileSpecifier::fromUtf8(here.file("L71TEST_B10.FST")), header, kind));
  EXPECT_EQ(header.utf8(), elsewhere.file("L71TEST_HRF.FST"));
  ASSERT_FALSE(finder.asked.empty());
  EXPECT_EQ(finder.asked.back(), "L71TEST_HRF.FST");

  // The finder still answers yes, but its file does not exist, so the codec falls back to the
  // header beside the band file.
  finder.path = elsewhere.file("missing.FST");
  ASSERT_TRUE(codec.locateHeader(FileSpecifier::fromUtf8(here.file("L71TEST_B10.FST")), header, kind));
  EXPECT_EQ(header.utf8(), here.file("L71TEST_HRF.FST"));
}

// A header found under its second name is the one whose answer the host is told: the first name that is
// not there leaves no "file not found" behind, for a header that reads and for one that is damaged.
TEST(FastLocateHeader, ANameThatIsNotThereIsNoCauseOnceTheHeaderIsFound) {
  TempFolder folder;
  // Only the second name exists, and its content is no header. The lookup thus misses once before
  // it hits, and the error reported must come from the damaged content, not from the miss.
  std::ofstream(folder.file("L72TEST_HRF.FST"), std::ios::binary) << "no header";
  touch(folder.file("L71TEST_B10.FST"));
  FASTFormatCodec codec;
  SetLastError(ERROR_SUCCESS);
  EXPECT_NE(codec.identifyFile(FileSpecifier::fromUtf8(folder.file("L71TEST_B10.FST")), nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  FileSpecifier header;
  int kind = -1;
  SetLastError(ERROR_SUCCESS);
  ASSERT_TRUE(codec.locateHeader(FileSpecifier::fromUtf8(folder.file("L71TEST_B10.FST")), header, kind));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST(FastLocateHeader, OverlongPathsFailCleanly) {
  FASTFormatCodec codec;
  FileSpecifier header;
  int kind = 0;
  // 321 characters with a 300-character folder; the next path has 313, with the length in the file
  // name instead. Both must end in a plain false, as must an empty specifier.
  const std::string deep = "/tmp/" + std::string(300, 'd') + "/L71TEST_B10.FST";
  EXPECT_FALSE(codec.locateHeader(FileSpecifier::fromUtf8(deep), header, kind));
  const std::string longStem = "/tmp/" + std::string(300, 's') + "_B10.FST";
  EXPECT_FALSE(codec.locateHeader(FileSpecifier::fromUtf8(longStem), header, kind));
  EXPECT_FALSE(codec.locateHeader(FileSpecifier(), header, kind));
}

class FastIdentify : public ::testing::Test, public FastTestProduct {
 protected:
  // Writes the product again on each call, so settings changed since the last call take effect.
  int identify(size_t band = 0) {
    write();
    return codec.identifyFile(bandFile(band), nullptr);
  }
};

TEST_F(FastIdentify, StatusOfTheProduct) {
  product.bands = "123";
  EXPECT_EQ(identify(), 0);
  // One wrong band of three gives 3. Below, all three are wrong and the answer is 1, which also
  // shows that a single missing byte is enough to reject a band.
  product.sizeDelta = {{'2', 5000}};
  EXPECT_EQ(identify(), 3);
  product.sizeDelta = {{'1', 5000}, {'2', 5000}, {'3', -1}};
  EXPECT_EQ(identify(), 1);
  // Restores the band sizes so that the damaged header alone decides the answer.
  product.sizeDelta.clear();
  product.overrides = {{0, 0, "XXX"}};
  EXPECT_EQ(identify(), 2);
}

TEST_F(FastIdentify, FilesThatAreNoProduct) {
  write();
  EXPECT_EQ(codec.identifyFile(FileSpecifier::fromUtf8(folder.file("absent_B10.FST")), nullptr), 2);
  const std::string other = folder.file("picture.png");
  touch(other);
  EXPECT_EQ(codec.identifyFile(FileSpecifier::fromUtf8(other), nullptr), 2);
  EXPECT_EQ(codec.identifyFile(FileSpecifier(u""), nullptr), 2);
  FileSpecifier unavailable = header();
  unavailable.setUnavailable(true);
  EXPECT_EQ(codec.identifyFile(unavailable, nullptr), 2);
  // The same codec still accepts the good product after the failures above.
  EXPECT_EQ(codec.identifyFile(header(), nullptr), 0);
}

// Band names from the header may only name files beside it.
TEST_F(FastIdentify, BandNamesWithFoldersAreNotFound) {
  product.bands = "12";
  const std::string inner = folder.file("inner");
  mkdir(inner.c_str(), 0755);
  product.folder = inner;
  // Points out of the product's folder to a place where a fitting file is put below, so the name
  // alone can be the reason for refusing it. Band 1 remains, and the data set stays valid with one
  // band.
  product.bandNameOverride = {{'2', "../L71TEST_B20.FST"}};
  write();
  // A file of the right size where the name points.
  std::ifstream first(written.bandFiles[0], std::ios::binary);
  std::ofstream(folder.file("L71TEST_B20.FST"), std::ios::binary) << first.rdbuf();
  const FASTDataSet data(&codec, header(), FASTFormatCodec::KindHRF);
  EXPECT_EQ(data.getStatus(), FASTDataSet::Valid);
  EXPECT_EQ(data.validBandCount(), 1);
  FileSpecifier out;
  for (const char16_t *name : {u"../L71TEST_B20.FST", u"sub/x", u"a\\b", u"..", u".", u"", u"c:x"})
    EXPECT_FALSE(codec.locateBandFile(FileSpecifier(name), header(), out));
}

TEST(FastCodec, ConstantAnswers) {
  FASTFormatCodec codec;
  expectConstantAnswers(codec, {1, 0, 106, 1, 1, 1, {2, 3, 4}});
}

TEST(FastCodec, DisplayStringsAndPropertyNames) {
  // Has to come before the first string is loaded, since the names below are read from that
  // library.
  useBuiltResourceLibrary();
  FASTFormatCodec codec;
  StringBuffer name, first, other;
  ASSERT_TRUE(codec.getFormatName(name));
  EXPECT_EQ(name.characterType(), StringBuffer::Wide);
  EXPECT_FALSE(name.isZero());
  ASSERT_TRUE(codec.getFormatString(0, first));
  ASSERT_TRUE(codec.getFormatString(7, other));
  EXPECT_TRUE(FASTFormatCodec::stringsEqual(first, other));

  StringBuffer bandFile, unused;
  // Property 2 is within the range but has no name to give, while 0 and 28 lie outside it.
  EXPECT_FALSE(codec.propertyNameFor(2, bandFile));
  EXPECT_FALSE(codec.propertyNameFor(0, unused));
  EXPECT_FALSE(codec.propertyNameFor(28, unused));
  StringBuffer never, reqId;
  ASSERT_TRUE(codec.propertyNameFor(26, never));
  ASSERT_TRUE(codec.propertyNameFor(3, reqId));
  // With identifier 0 the name decides. A name given together with identifier 3 is refused, and
  // without a name the identifier decides alone.
  EXPECT_TRUE(codec.supportsProperty(0, &never));
  EXPECT_TRUE(codec.supportsProperty(0, &reqId));
  // Loaded directly, because the codec does not hand out this name.
  const StringBuffer bandFileName = loadFASTString(25246);
  EXPECT_FALSE(codec.supportsProperty(0, &bandFileName));
  EXPECT_FALSE(codec.supportsProperty(0, nullptr));
  EXPECT_FALSE(codec.supportsProperty(3, &reqId));
  const std::pair<int, bool> identifiers[] = {{7, true}, {14, true}, {1, false}, {5, false}};
  for (const auto &[identifier, expected] : identifiers)
    EXPECT_EQ(codec.supportsProperty(identifier, nullptr), expected) << identifier;
}

TEST(FastCodec, StringsEqualByType) {
  // Sizes are in bytes and include the terminator: 4 for narrow "abc", 8 for the wide one, 6 for
  // wide "ab".
  const StringBuffer a0(4, "abc", StringBuffer::SingleByte), a4(4, "abc", StringBuffer::MultiByte),
      b0(4, "abd", StringBuffer::SingleByte), w(8, u"abc", StringBuffer::Wide), w2(8, u"abc", StringBuffer::Wide),
      wx(6, u"ab", StringBuffer::Wide);
  EXPECT_TRUE(FASTFormatCodec::stringsEqual(a0, a4));
  EXPECT_FALSE(FASTFormatCodec::stringsEqual(a0, b0));
  EXPECT_TRUE(FASTFormatCodec::stringsEqual(w, w2));
  EXPECT_FALSE(FASTFormatCodec::stringsEqual(w, wx));
  // The same text in narrow and wide form is not equal, and neither are two empty buffers,
  // although single-byte and multi-byte text compare by content.
  EXPECT_FALSE(FASTFormatCodec::stringsEqual(a0, w));
  EXPECT_FALSE(FASTFormatCodec::stringsEqual(StringBuffer(), StringBuffer()));
}

TEST_F(FastIdentify, OpenAndReopen) {
  product.bands = "12";
  write();
  // The caller owns the returned object. It refers back to the codec, which as a fixture member
  // outlives it.
  std::unique_ptr<Velim::ReadImageFileInterface> file(codec.openReadFile(bandFile(1), nullptr));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->getCodec(), &codec);
  EXPECT_EQ(file->getFileSpecifier().utf8(), written.bandFiles[1]);
  std::unique_ptr<Velim::ReadImageFileInterface> again(codec.reopenReadFile(file.get()));
  ASSERT_NE(again, nullptr);
  // Opening by the second band's file still gives the whole product, two frames for bands 1 and 2.
  EXPECT_EQ(again->numFrames(), 2);
  EXPECT_EQ(codec.reopenReadFile(nullptr), nullptr);
  EXPECT_TRUE(codec.checkFileAccess(header()));
  EXPECT_FALSE(codec.checkFileAccess(FileSpecifier::fromUtf8(folder.file("none"))));
}

}  // namespace
