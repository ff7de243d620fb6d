#include <dlfcn.h>
#include <gtest/gtest.h>

#include "velimcore/velimcore.h"

using namespace Velim;

namespace {

class BoundaryPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    handle = dlopen(BOUNDARY_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
  }
  void TearDown() override {
    if (handle) dlclose(handle);
  }
  template <typename F>
  F symbol(const char *name) {
    return reinterpret_cast<F>(dlsym(handle, name));
  }
  void *handle = nullptr;
};

TEST_F(BoundaryPlugin, ExceptionThrownByPointerIsCaughtHere) {
  auto thrower = symbol<void (*)()>("boundaryThrow");
  ASSERT_NE(thrower, nullptr);
  bool caught = false;
  try {
    thrower();
  } catch (VELIMException *e) {
    caught = true;
    EXPECT_EQ(e->message().utf8(), "thrown in a plug-in");
    EXPECT_EQ(e->message().characterType(), StringBuffer::SingleByte);
    delete e;
  }
  EXPECT_TRUE(caught);
}

TEST_F(BoundaryPlugin, DynamicCastWorksBothWays) {
  auto make = symbol<FormatCodecPropertyInterface *(*)()>("boundaryNewExternalCorrelation");
  auto isCorrelation = symbol<bool (*)(FormatCodecPropertyInterface *)>("boundaryIsCorrelation");
  ASSERT_NE(make, nullptr);
  ASSERT_NE(isCorrelation, nullptr);
  std::unique_ptr<FormatCodecPropertyInterface> made(make());
  EXPECT_NE(dynamic_cast<FormatCodecExternalCorrelation *>(made.get()), nullptr);
  FormatCodecGeoCorrelation local;
  EXPECT_TRUE(isCorrelation(&local));
  FormatCodecIntProperty notCorrelation(1, 1, 1);
  EXPECT_FALSE(isCorrelation(&notCorrelation));
}

TEST(StringBuffer, BytesAndEmptiness) {
  EXPECT_EQ(StringBuffer::bytesInString(u"abc", StringBuffer::Wide), 8);
  EXPECT_EQ(StringBuffer::bytesInString("abc", StringBuffer::SingleByte), 4);
  EXPECT_EQ(StringBuffer::bytesInString(nullptr, StringBuffer::Wide), 0);
  EXPECT_EQ(StringBuffer::defaultCharacterType(), StringBuffer::Wide);
  EXPECT_TRUE(StringBuffer().isZero());
  EXPECT_TRUE(StringBuffer(2, u"", StringBuffer::Wide).isZero());
  EXPECT_TRUE(StringBuffer(1, "", StringBuffer::SingleByte).isZero());
  EXPECT_FALSE(StringBuffer(2, "a", StringBuffer::SingleByte).isZero());
}

TEST(StringBuffer, StoredTextStaysTerminatedWhenTheCountLeavesItOut) {
  StringBuffer text(6, u"abcdef", StringBuffer::Wide);
  EXPECT_EQ(text.numDataBytes(), 6);
  EXPECT_EQ(std::u16string(static_cast<const char16_t *>(text.data())), u"abc");
}

TEST(StringBuffer, ConvertsBetweenSingleByteAndWide) {
  StringBuffer text = StringBuffer::fromUtf8("B\xC3\xA4nd_10.FST");
  ASSERT_TRUE(text.convertString(StringBuffer::defaultCharacterType()));
  EXPECT_EQ(text.characterType(), StringBuffer::Wide);
  EXPECT_EQ(text.numDataBytes(), 2 * (11 + 1));
  EXPECT_EQ(std::u16string(static_cast<const char16_t *>(text.data())), u"B\u00e4nd_10.FST");
  ASSERT_TRUE(text.convertString(StringBuffer::MultiByte));
  EXPECT_EQ(text.utf8(), "B\xC3\xA4nd_10.FST");
  EXPECT_FALSE(text.convertString(3));
}

TEST(FileSpecifier, KeepsWidePaths) {
  FileSpecifier fromNarrow(AsciiStringBuffer("/tmp/a.sid"));
  EXPECT_EQ(fromNarrow.string().characterType(), StringBuffer::Wide);
  EXPECT_EQ(std::u16string(static_cast<const char16_t *>(fromNarrow.string().data())), u"/tmp/a.sid");
  FileSpecifier empty(u"");
  EXPECT_EQ(empty.string().numDataBytes(), 2);
  EXPECT_TRUE(FileSpecifier().string().isZero());
  FileSpecifier copy = fromNarrow;
  copy.setUnavailable(true);
  EXPECT_TRUE(copy.isUnavailable());
  EXPECT_FALSE(fromNarrow.isUnavailable());
}

TEST(PropertySet, AppendStoresACopyAndOpenPropertyHandsOutTheStoredObject) {
  FormatCodecPropertySetIterator set;
  FormatCodecIntProperty value(5, 0, 10);
  set.appendProperty(value);
  value.setValue(7);
  FormatCodecExternalCorrelation external;
  external.getSource().setPlacement(100, 200, 2, 2);
  set.appendProperty(external);

  set.start();
  auto *stored = dynamic_cast<FormatCodecIntProperty *>(set.openProperty());
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->getValue(), 5);
  set.step();
  auto *ext = dynamic_cast<FormatCodecExternalCorrelation *>(set.openProperty());
  ASSERT_NE(ext, nullptr);
  EXPECT_FALSE(ext->isValid());
  ext->getSource().setImageSize(10, 20);
  ext->getSource().apply();
  set.step();
  EXPECT_TRUE(set.endOfList());
  EXPECT_EQ(set.openProperty(), nullptr);

  set.start();
  set.step();
  auto *again = dynamic_cast<FormatCodecExternalCorrelation *>(set.openProperty());
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->isValid());
  EXPECT_EQ(again->getSource().getRows(), 10);
  EXPECT_EQ(again->getSource().getColumns(), 20);
  EXPECT_DOUBLE_EQ(again->getInsertionPoint().getY(), 180);
  EXPECT_EQ(again->getImageWidth(), 20);
}

TEST(PropertySet, ClonesOfExternalCorrelationsApplyToThemselves) {
  FormatCodecExternalCorrelation original;
  std::unique_ptr<FormatCodecPropertyInterface> copy(original.clone());
  auto *ext = static_cast<FormatCodecExternalCorrelation *>(copy.get());
  ext->getSource().setImageSize(4, 4);
  ext->getSource().apply();
  EXPECT_TRUE(ext->isValid());
  EXPECT_FALSE(original.isValid());
}

class Choice : public FormatCodecExclusivePropertySetInterface {
 public:
  FormatCodecPropertyInterface *clone() const override { return new Choice(*this); }
};

TEST(PropertySet, GroupsCopyTheirMembersDeeply) {
  Choice choice;
  choice.appendProperty(FormatCodecStringProperty(StringBuffer::fromUtf8("a"), 2));
  choice.appendProperty(FormatCodecStringProperty(StringBuffer::fromUtf8("b"), 2));
  choice.setSelectedIndex(1);
  std::unique_ptr<FormatCodecPropertyInterface> copy(choice.clone());
  auto *copied = dynamic_cast<Choice *>(copy.get());
  ASSERT_NE(copied, nullptr);
  ASSERT_EQ(copied->numMembers(), 2);
  EXPECT_NE(copied->getMember(1), choice.getMember(1));
  EXPECT_EQ(static_cast<const FormatCodecStringProperty *>(copied->getMember(1))->getValue().utf8(), "b");
  EXPECT_EQ(copied->getSelectedIndex(), 1);
  EXPECT_EQ(copied->getMember(2), nullptr);
}

// A property of which only so many copies can be made, as clones fail when memory runs out.
class ScarceCopies : public FormatCodecIntProperty {
 public:
  ScarceCopies() : FormatCodecIntProperty(1, 0, 2) {}
  static inline int left = 0;
  FormatCodecPropertyInterface *clone() const override { return left-- > 0 ? new ScarceCopies(*this) : nullptr; }
};

// A list that cannot take a copy says so and stays as it was; a group copied without one of its members
// would pass for the whole group, so the copy fails instead.
TEST(PropertySet, APropertyThatCannotBeCopiedIsNeverLeftOut) {
  FormatCodecPropertySetIterator set;
  EXPECT_TRUE(set.appendProperty(FormatCodecIntProperty(5, 0, 10)));
  ScarceCopies::left = 0;
  EXPECT_FALSE(set.appendProperty(ScarceCopies()));
  set.start();
  EXPECT_NE(set.openProperty(), nullptr);
  set.step();
  EXPECT_TRUE(set.endOfList());

  Choice choice;
  EXPECT_TRUE(choice.appendProperty(FormatCodecStringProperty(StringBuffer::fromUtf8("a"), 2)));
  ScarceCopies::left = 1;
  EXPECT_TRUE(choice.appendProperty(ScarceCopies()));
  EXPECT_EQ(choice.numMembers(), 2);
  EXPECT_THROW(std::unique_ptr<FormatCodecPropertyInterface>(choice.clone()), std::bad_alloc);
  ScarceCopies::left = 1;
  std::unique_ptr<FormatCodecPropertyInterface> copy(choice.clone());
  ASSERT_NE(dynamic_cast<Choice *>(copy.get()), nullptr);
  EXPECT_EQ(static_cast<Choice *>(copy.get())->numMembers(), 2);
}

TEST(PropertyDefaults, HostIdentifiersAndSettings) {
  FormatCodecCorrelation correlation;
  EXPECT_EQ(correlation.getIdentifier(), PropertyIdCorrelation);
  EXPECT_FALSE(correlation.isValid());
  EXPECT_DOUBLE_EQ(correlation.getScale().getX(), 1.0);
  EXPECT_FALSE(correlation.hasHorizontalEPSG());
  StringBuffer out;
  EXPECT_FALSE(correlation.getCoordinateSystemDescription(out));
  FormatCodecSampleFormatProperty sample(3);
  EXPECT_EQ(sample.getIdentifier(), PropertyIdSampleFormat);
  EXPECT_EQ(sample.getDeliveredSampleFormat(), 3);
  FormatCodecStringProperty text(StringBuffer::fromUtf8("x"), 2);
  EXPECT_EQ(text.getIdentifier(), 0);
  EXPECT_EQ(text.getUsage(), 0);
  EXPECT_EQ(text.getLevel(), 0);
  EXPECT_FALSE(text.isRequired());
  FormatCodecLatLonProperty position;
  position.setDegreesMinutesSeconds(45, 30, 0, -112, 30, 36);
  EXPECT_DOUBLE_EQ(position.getLatitude(), 45.5);
  EXPECT_DOUBLE_EQ(position.getLongitude(), -112.51);
  FormatCodecDateProperty version(1, 0);
  EXPECT_TRUE(version.isVersion());
}

TEST(CorrelationPropertySet, FilledByTheProvider) {
  {
    CorrelationPropertySetIterator none(0, nullptr, FileSpecifier(u"/x.sid"), nullptr);
    EXPECT_EQ(none.numProperties(), 0);
  }
  Velim::testing::setExternalCorrelationProvider([](const FileSpecifier &file, FormatCodecPropertySetIterator &set) {
    if (file.utf8() == "/x.sid") set.appendProperty(FormatCodecExternalCorrelation());
  });
  CorrelationPropertySetIterator one(0, nullptr, FileSpecifier(u"/x.sid"), nullptr);
  CorrelationPropertySetIterator other(0, nullptr, FileSpecifier(u"/y.sid"), nullptr);
  Velim::testing::setExternalCorrelationProvider(nullptr);
  EXPECT_EQ(one.numProperties(), 1);
  EXPECT_EQ(other.numProperties(), 0);
}

struct EpsgCase {
  int datum, system, zone, hemisphere;
  bool ok;
  int epsg;
};

TEST(CorrelationCSInfo, EpsgTable) {
  const EpsgCase cases[] = {
      {1, 2, 12, 0, true, 26712}, {2, 2, 12, 0, true, 26912}, {3, 2, 12, 1, true, 32312}, {4, 2, 33, 0, true, 32633},
      {4, 2, 33, 1, true, 32733}, {2, 0, 0, 0, true, 4269},   {4, 0, 0, 0, true, 4326},   {0, 2, 12, 0, false, -1},
      {2, 3, 3101, 0, false, -1}, {4, 2, 0, 0, false, -1},
  };
  for (const auto &c : cases) {
    int epsg = -1;
    EXPECT_EQ(CorrelationCSInfo::getHorizontalEPSG(c.datum, c.system, c.zone, c.hemisphere, epsg), c.ok)
        << c.datum << " " << c.system << " " << c.zone;
    EXPECT_EQ(epsg, c.epsg);
  }
}

TEST(CorrelationCSInfo, DescriptionsAreWideAndLogged) {
  Velim::testing::clearCorrelationCSInfoCalls();
  StringBuffer text;
  ASSERT_TRUE(CorrelationCSInfo::getDescZoneNum(text, 2, 2, 12));
  EXPECT_EQ(text.characterType(), StringBuffer::Wide);
  EXPECT_EQ(text.utf8(), "UTM zone 12, NAD83");
  int zone = 0;
  ASSERT_TRUE(CorrelationCSInfo::getStatePlaneEnumFromUSGSNum(3101, zone));
  ASSERT_TRUE(CorrelationCSInfo::getDescStatePlane(text, 1, zone));
  EXPECT_EQ(text.utf8(), "State plane zone 3101, NAD27");
  ASSERT_TRUE(CorrelationCSInfo::getDescGeo(text, 4));
  EXPECT_EQ(text.utf8(), "Geographic, WGS84");
  StringBuffer untouched = StringBuffer::fromUtf8("keep");
  EXPECT_FALSE(CorrelationCSInfo::getDescUnknown(untouched, 9));
  EXPECT_EQ(untouched.utf8(), "keep");
  auto calls = Velim::testing::correlationCSInfoCalls();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].function, "getDescZoneNum");
  EXPECT_EQ(calls[0].arguments, (std::vector<int>{2, 2, 12}));
  EXPECT_EQ(calls[4].function, "getDescUnknown");
}

}  // namespace
