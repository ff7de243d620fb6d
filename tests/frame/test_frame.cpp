/*
 * Loads a private copy of the deliverable and checks which resource library it chooses, which
 * registry keys it opens on the way, and what its string calls return. Each test first places the
 * libraries, then calls loadDeliverable, and only then fills the registry, because loadDeliverable
 * resets the store. Creating a codec runs the lookup; the strings are read through that codec. The
 * provider test differs: it calls the string loader linked into the program and loads no
 * deliverable.
 */
#include "FrameFixture.h"
#include "ResourceLibraryLookup.h"
#include "ResourceStringProvider.h"
#include "ResourceStrings.h"
#include "TestStrings.h"
#include "velimcore/StringBuffer.h"

namespace {

// Gives the raw UTF-16 bytes a registry value would hold. Reading one unit past size() is valid
// because c_str() ends in a null unit: "de" gives 4 bytes, or 6 when terminated.
std::vector<BYTE> bytesOf(const std::u16string &text, bool terminated) {
  const BYTE *begin = reinterpret_cast<const BYTE *>(text.c_str());
  return std::vector<BYTE>(begin, begin + (text.size() + (terminated ? 1 : 0)) * sizeof(char16_t));
}

std::vector<BYTE> sz(const std::u16string &text) { return bytesOf(text, true); }

// Ends in a separator so that a key can be appended directly; used alone it names the root itself.
const std::u16string siblingRoot = u"Software\\Pellwick\\Root\\";
const std::u16string firstKey = u"Add-Ons\\Tessaline";
const std::u16string productKey = VELIM_PRODUCT_KEY;

struct RegistryEntry {
  std::u16string key;
  DWORD type;
  std::vector<BYTE> data;
};

struct LookupCase {
  // Becomes part of the test's name, so it must be unique and hold only letters and digits.
  const char *title;
  bool sibling;
  std::vector<RegistryEntry> registry;
  std::vector<std::string> libraries;
  // The abbreviation of the library expected, or empty for none.
  std::string expected;
};

std::string utf8(const std::u16string &text) { return Velim::StringBuffer::fromUtf16(text).utf8(); }

class ResourceLookup : public FrameFixture, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(ResourceLookup, ChoosesTheLibrary) {
  const LookupCase &c = GetParam();
  for (const std::string &language : c.libraries) addLibrary(language);
  if (c.sibling) loadSibling();
  loadDeliverable();
  for (const RegistryEntry &entry : c.registry) setRegistryValue(entry.key, entry.type, entry.data);

  std::string expectedPath = c.expected.empty() ? std::string() : libraryPath(c.expected);
  EXPECT_EQ(utf8(resourceName()), expectedPath);
  // Declared locally, the codec is destroyed before TearDown unloads the deliverable that holds
  // its code.
  auto codec = newCodec();
  // A codec is made exactly when a library was found.
  EXPECT_EQ(codec != nullptr, !c.expected.empty());
}

// The limits show in the sizes: "engl" is 10 bytes terminated and 8 without, and both are passed
// over although its library is there, while an unterminated "de" of 4 bytes is accepted.
const LookupCase lookupCases[] = {
    {"FirstKeyWinsOverEnu", false, {{firstKey, REG_SZ, sz(u"de")}}, {"de", "enu"}, "de"},
    {"MissingLibraryFallsToNextKey",
     false,
     {{firstKey, REG_SZ, sz(u"de")}, {productKey, REG_SZ, sz(u"fra")}},
     {"fra", "enu"},
     "fra"},
    {"MissingLibrariesFallToEnu",
     false,
     {{firstKey, REG_SZ, sz(u"de")}, {productKey, REG_SZ, sz(u"fra")}},
     {"enu"},
     "enu"},
    {"RootKeyItself", false, {{u"", REG_SZ, sz(u"fra")}}, {"fra", "enu"}, "fra"},
    {"FourCharactersSkipTheKey", false, {{firstKey, REG_SZ, sz(u"engl")}}, {"engl", "enu"}, "enu"},
    {"EightBytesWithoutTerminatorSkipTheKey",
     false,
     {{firstKey, REG_BINARY, bytesOf(u"engl", false)}},
     {"engl", "enu"},
     "enu"},
    {"ShortValueWithoutTerminatorIsRead", false, {{firstKey, REG_BINARY, bytesOf(u"de", false)}}, {"de", "enu"}, "de"},
    {"NonLetterSkipsTheKey", false, {{firstKey, REG_SZ, sz(u"d/e")}}, {"enu"}, "enu"},
    {"DotsSkipTheKey", false, {{firstKey, REG_SZ, sz(u"..")}}, {"enu"}, "enu"},
    {"EmptyValueSkipsTheKey", false, {{firstKey, REG_SZ, sz(u"")}}, {"enu"}, "enu"},
    {"SiblingRootFirstKey",
     true,
     {{siblingRoot + firstKey, REG_SZ, sz(u"de")}, {firstKey, REG_SZ, sz(u"fra")}},
     {"de", "fra", "enu"},
     "de"},
    {"SiblingRootItself",
     true,
     {{siblingRoot, REG_SZ, sz(u"fra")}, {u"", REG_SZ, sz(u"de")}},
     {"de", "fra", "enu"},
     "fra"},
    {"NoLibraryNoCodec", false, {{firstKey, REG_SZ, sz(u"de")}}, {}, ""},
};

INSTANTIATE_TEST_SUITE_P(Frame, ResourceLookup, ::testing::ValuesIn(lookupCases),
                         [](const ::testing::TestParamInfo<LookupCase> &info) {
                           return std::string(info.param.title);
                         });

class KeysOpened : public FrameFixture {};

TEST_F(KeysOpened, WithoutTheSiblingTheKeysLieDirectlyUnderTheRoot) {
  addLibrary("enu");
  loadDeliverable();
  EXPECT_NE(newCodec(), nullptr);
  // No value is stored, so every key is tried before the lookup settles on enu. The record is in
  // lower case, and the empty entry is the root itself, tried last.
  std::vector<std::u16string> expected{u"add-ons\\tessaline", u"software\\morvane\\enablers\\morvane kestrin", u""};
  EXPECT_EQ(openedKeys(), expected);
}

TEST_F(KeysOpened, WithTheSiblingTheKeysLieUnderItsRoot) {
  addLibrary("enu");
  loadSibling();
  loadDeliverable();
  EXPECT_NE(newCodec(), nullptr);
  // Only the first and last keys move under the sibling's root; the product key keeps its full
  // path.
  std::vector<std::u16string> expected{u"software\\pellwick\\root\\add-ons\\tessaline",
                                       u"software\\morvane\\enablers\\morvane kestrin", u"software\\pellwick\\root"};
  EXPECT_EQ(openedKeys(), expected);
}

class ResourceStrings : public FrameFixture {};

TEST_F(ResourceStrings, LongStringsComeBackWhole) {
  addLibrary("enu");
  loadDeliverable();
  auto codec = newCodec();
  ASSERT_NE(codec, nullptr);
  const std::u16string expectedTexts[] = {u"frame test enu", TEST_LONG_TEXT, TEST_FULL_TEXT};
  const unsigned ids[] = {TestStringName, TestStringLong, TestStringFull};
  for (int i = 0; i < 3; ++i) {
    Velim::StringBuffer text;
    ASSERT_TRUE(codec->getFormatString(static_cast<int>(ids[i]), text));
    EXPECT_EQ(text.characterType(), Velim::StringBuffer::Wide);
    // The count includes the terminator: 14 characters give 30 bytes, 300 give 602 and 255 give
    // 512.
    EXPECT_EQ(text.numDataBytes(), static_cast<int>(2 * (expectedTexts[i].size() + 1)));
    EXPECT_EQ(text.utf16(), expectedTexts[i]);
  }
  Velim::StringBuffer missing;
  // An unknown id still succeeds, with an empty wide text whose 2 bytes are the terminator alone.
  EXPECT_TRUE(codec->getFormatString(999, missing));
  EXPECT_EQ(missing.characterType(), Velim::StringBuffer::Wide);
  EXPECT_EQ(missing.numDataBytes(), 2);
}

TEST_F(ResourceStrings, MissingLibraryGivesEmptyTextUntilItAppears) {
  addLibrary("enu");
  loadDeliverable();
  auto codec = newCodec();
  ASSERT_NE(codec, nullptr);
  // Removed before any string is read, so the next call has to open a file that is gone.
  removeLibrary("enu");
  Velim::StringBuffer text;
  EXPECT_FALSE(codec->getFormatName(text));
  EXPECT_EQ(text.numDataBytes(), 1);
  EXPECT_EQ(text.characterType(), Velim::StringBuffer::SingleByte);
  // The same codec succeeds once the file is back, so a failed load is not remembered.
  addLibrary("enu");
  EXPECT_TRUE(codec->getFormatName(text));
  EXPECT_EQ(text.utf8(), "frame test enu");
}

TEST_F(ResourceStrings, SecondCodecFreesTheModuleAndTheNextLoadOpensTheNewLibrary) {
  addLibrary("de");
  addLibrary("fra");
  loadDeliverable();
  setRegistryValue(firstKey, REG_SZ, sz(u"de"));
  auto first = newCodec();
  ASSERT_NE(first, nullptr);
  Velim::StringBuffer text;
  ASSERT_TRUE(first->getFormatName(text));
  EXPECT_EQ(text.utf8(), "frame test de");
  EXPECT_TRUE(isLoaded(libraryPath("de")));

  setRegistryValue(firstKey, REG_SZ, sz(u"fra"));
  auto second = newCodec();
  ASSERT_NE(second, nullptr);
  // Creating the second codec released "de" without opening "fra"; a library is opened only when a
  // string is asked for.
  EXPECT_FALSE(isLoaded(libraryPath("de")));
  EXPECT_FALSE(isLoaded(libraryPath("fra")));
  // The first codec now answers from "fra": the chosen path belongs to the deliverable, not to
  // each codec.
  ASSERT_TRUE(first->getFormatName(text));
  EXPECT_EQ(text.utf8(), "frame test fra");
  EXPECT_TRUE(isLoaded(libraryPath("fra")));
}

class FixedProvider : public ResourceStringProvider {
 public:
  // Records what it was asked and returns a text found in no library, so the test can tell who
  // answered.
  bool loadString(const Velim::StringBuffer &library, unsigned id, Velim::StringBuffer &out) override {
    seenLibrary = library.utf8();
    seenId = id;
    out = Velim::StringBuffer::fromUtf8("provided");
    return true;
  }
  std::string seenLibrary;
  unsigned seenId = 0;
};

// The string loader is linked into the program here: a deliverable exports nothing but its entry points.
TEST_F(ResourceStrings, ProviderAnswersInsteadOfTheLibrary) {
  addLibrary("enu");
  setResourceDllPath(Velim::StringBuffer::fromUtf8(libraryPath("enu")).utf16().c_str());
  FixedProvider provider;
  setResourceStringProvider(&provider);
  Velim::StringBuffer text;
  EXPECT_TRUE(loadResourceString(TestStringName, text));
  // The provider lives on this test's stack and the hook outlasts it, so both settings are cleared
  // before returning. The checks above are EXPECT, not ASSERT, so a failure cannot skip this.
  setResourceStringProvider(nullptr);
  setResourceDllPath(nullptr);
  EXPECT_EQ(text.utf8(), "provided");
  EXPECT_EQ(provider.seenLibrary, libraryPath("enu"));
  EXPECT_EQ(provider.seenId, static_cast<unsigned>(TestStringName));
  EXPECT_FALSE(isLoaded(libraryPath("enu")));
}

TEST_F(ResourceStrings, EntryPointsAgree) {
  addLibrary("enu");
  loadDeliverable();
  // The entry point hands over ownership, so the result goes straight into a unique_ptr.
  std::unique_ptr<Velim::ImageFormatCodec> codec(symbol<Velim::ImageFormatCodec *(*)()>("External_Codec_EntryPoint")());
  EXPECT_NE(codec, nullptr);
  symbol<void (*)()>("External_Error_EntryPoint")();
  EXPECT_EQ(dlsym(deliverable, "DllMain"), nullptr);
}

}  // namespace
