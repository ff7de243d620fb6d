// The codec: its constant answers and display strings, recognition over synthetic stages, opening
// read files with and without the host's correlations, and failures that must not reach the host.
#include <memory>
#include <new>

#include "CodecConstantAnswers.h"
#include "MrSidFormatCodec.h"
#include "SidFixture.h"
#include "velimcore/AsciiStringBuffer.h"
#include "velimcore/FormatCodecPropertyInterface.h"
#include "velimcore/ReadImageFileFrameInterface.h"
#include "velimcore/ReadImageFileInterface.h"
#include "velimcore/VELIMException.h"

using namespace SidTest;

using Codec = SidFixture;

TEST_F(Codec, ConstantAnswers) {
  MrSidFormatCodec codec;
  expectConstantAnswers(codec, {2, 0, 106, 0, 0, 1, {1}});
  EXPECT_FALSE(codec.checkFileAccess(fileOf(u"/synthetic/a.sid")));
  EXPECT_TRUE(codec.supportsProperty(Velim::PropertyIdCorrelation, nullptr));
  // Frames of 16-bit grey images serve a sample format all the same.
  const Velim::StringBuffer name = Velim::StringBuffer::fromUtf8("Sample Format");
  EXPECT_FALSE(codec.supportsProperty(Velim::PropertyIdSampleFormat, &name));
  EXPECT_EQ(codec.openWriteFile(fileOf(u"/synthetic/a.sid")), nullptr);
}

TEST_F(Codec, DisplayStrings) {
  MrSidFormatCodec codec;
  Velim::StringBuffer text;
  ASSERT_TRUE(codec.getFormatName(text));
  EXPECT_EQ(text.utf16(), u"MrSID");
  EXPECT_EQ(text.characterType(), Velim::StringBuffer::Wide);
  ASSERT_TRUE(codec.getFormatDescription(text));
  EXPECT_EQ(text.utf16(), u"MrSID wavelet-compressed image (generation 2 and 3)");
  ASSERT_TRUE(codec.getFormatRemark(text));
  EXPECT_EQ(text.utf16(), u"Read only; 8-bit grey, 16-bit grey and 8-bit RGB images");
  // The file pattern does not depend on the index: 5 is answered as 0 is.
  for (int index : {0, 5}) {
    ASSERT_TRUE(codec.getFormatString(index, text));
    EXPECT_EQ(text.utf16(), u"*.sid") << index;
  }
}

TEST_F(Codec, DisplayStringsWithoutAResourceLibraryAreEmptyAndFalse) {
  setResourceDllPath(u"/nonexistent/sidcodecenu.dll");
  MrSidFormatCodec codec;
  // Starts with old text, so the test shows that a failed lookup empties the buffer and does not
  // merely leave it alone.
  Velim::StringBuffer text = Velim::StringBuffer::fromUtf8("old");
  EXPECT_FALSE(codec.getFormatName(text));
  EXPECT_TRUE(text.isZero());
}

struct IdentifyCase {
  const char *name;
  std::u16string registered, asked;
  QVISampleType type;
  // 0 when the image opens and its samples are unsigned 8-bit or 16-bit, 1 when it opens with
  // samples of another type, 2 when it is not opened or the open fails.
  int answer;
  bool opened;  // only names ending in .sid, in any case, are opened
};

// GoogleTest finds this by its name and prints the case's name in failure messages.
void PrintTo(const IdentifyCase &c, std::ostream *out) { *out << c.name; }

// The fixture is already a GoogleTest test class, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class Identify : public SidFixture, public ::testing::WithParamInterface<IdentifyCase> {};

TEST_P(Identify, AnswersFromTheExtensionAndTheSamples) {
  const IdentifyCase &c = GetParam();
  bool destroyed = false;
  // The stage writes through this pointer when it is deleted, so the flag has to outlive the last
  // reference. Registered and asked paths differ in one case, doesNotOpen, where b.sid is asked
  // for and a.sid is held.
  add(c.registered, Layout{c.name, QVI_COLORSPACE_GRAYSCALE, 1, c.type, 0})->destroyed = &destroyed;
  // The count runs on through the whole process and forgetStages does not reset it, so the test
  // compares a difference.
  const int opensBefore = stageOpens();
  MrSidFormatCodec codec;
  EXPECT_EQ(codec.identifyFile(fileOf(c.asked), nullptr), c.answer);
  EXPECT_EQ(stageOpens() - opensBefore, c.opened ? 1 : 0);
  // Whatever was opened is released again.
  forgetStages();
  // The registry has dropped its reference and the codec is still alive here, so a reference kept
  // by identifyFile would leave the flag false.
  EXPECT_TRUE(destroyed);
}

// The folder case shows that .sid must end the whole path, not one of its folders. The doesNotOpen
// case has the right extension, so it costs one open and still answers 2, while a wrong extension
// answers 2 with no open.
INSTANTIATE_TEST_SUITE_P(
    Table, Identify,
    ::testing::Values(IdentifyCase{"lowerCase", u"/s/a.sid", u"/s/a.sid", QVI_SAMPLE_UINT8, 0, true},
                      IdentifyCase{"upperCase", u"/s/a.SID", u"/s/a.SID", QVI_SAMPLE_UINT8, 0, true},
                      IdentifyCase{"mixedCase", u"/s/a.Sid", u"/s/a.Sid", QVI_SAMPLE_UINT8, 0, true},
                      IdentifyCase{"sixteenBit", u"/s/a.sid", u"/s/a.sid", QVI_SAMPLE_UINT16, 0, true},
                      IdentifyCase{"float32", u"/s/a.sid", u"/s/a.sid", QVI_SAMPLE_FLOAT32, 1, true},
                      IdentifyCase{"signed16", u"/s/a.sid", u"/s/a.sid", QVI_SAMPLE_SINT16, 1, true},
                      IdentifyCase{"otherExtension", u"/s/a.tif", u"/s/a.tif", QVI_SAMPLE_UINT8, 2, false},
                      IdentifyCase{"extensionOfTheFolder", u"/s.sid/a", u"/s.sid/a", QVI_SAMPLE_UINT8, 2, false},
                      IdentifyCase{"doesNotOpen", u"/s/a.sid", u"/s/b.sid", QVI_SAMPLE_UINT8, 2, true},
                      IdentifyCase{"emptyPath", u"", u"", QVI_SAMPLE_UINT8, 2, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Codec, UnavailableFileIsNotRecognised) {
  // The stage is registered under the very path asked for, so the answer 2 comes from the
  // unavailable mark and not from a missing image.
  add(u"/s/a.sid", kGrey8);
  MrSidFormatCodec codec;
  Velim::FileSpecifier file = fileOf(u"/s/a.sid");
  file.setUnavailable(true);
  EXPECT_EQ(codec.identifyFile(file, nullptr), 2);
  EXPECT_EQ(codec.identifyFile(Velim::FileSpecifier(), nullptr), 2);
}

TEST_F(Codec, OpenAndReopenKeepTheFile) {
  add(u"/s/a.sid", kRgb8);
  MrSidFormatCodec codec;
  std::unique_ptr<Velim::ReadImageFileInterface> file(codec.openReadFile(fileOf(u"/s/a.sid"), nullptr));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->getFileSpecifier().string().utf16(), u"/s/a.sid");
  // The reopened file is a separate object that the caller owns, so both files are deleted here,
  // each by its own pointer.
  std::unique_ptr<Velim::ReadImageFileInterface> again(codec.reopenReadFile(file.get()));
  ASSERT_TRUE(again);
  EXPECT_NE(again.get(), file.get());
  EXPECT_EQ(again->getFileSpecifier().string().utf16(), u"/s/a.sid");
  std::unique_ptr<Velim::ReadImageFileFrameInterface> frame(again->openFrame(0));
  ASSERT_TRUE(frame);
  // 24 bits are the three 8-bit bands of the registered RGB image, which shows that the reopened
  // file reached the stage and did not just copy the path.
  EXPECT_EQ(frame->getBitsPerPixel(), 24);
  EXPECT_EQ(codec.reopenReadFile(nullptr), nullptr);
}

TEST_F(Codec, HostFailuresWhileOpeningEndAsNoReadFile) {
  add(u"/s/a.sid", kGrey8);
  MrSidFormatCodec codec;
  Velim::testing::setExternalCorrelationProvider([](const Velim::FileSpecifier &, auto &) {
    // Thrown as a pointer, which a handler for a reference to the class does not match. The second
    // provider throws a standard exception by value, so the codec has to stop both kinds.
    throw new Velim::VELIMException(Velim::AsciiStringBuffer("the host's correlations cannot be read"));
  });
  EXPECT_EQ(codec.openReadFile(fileOf(u"/s/a.sid")), nullptr);
  Velim::testing::setExternalCorrelationProvider([](const Velim::FileSpecifier &, auto &) { throw std::bad_alloc(); });
  EXPECT_EQ(codec.openReadFile(fileOf(u"/s/a.sid"), nullptr), nullptr);
}
