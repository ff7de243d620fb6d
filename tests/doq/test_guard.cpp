// Whatever a host object throws inside a DOQ entry point ends as that entry point's documented
// failure answer; nothing reaches the host, and nothing leaks (the sanitizers' leak check).
#include <gtest/gtest.h>

#include <memory>

#include "DoqFileWriter.h"
#include "DoqFormatCodec.h"
#include "DoqStrings.h"
#include "HostCallThrowers.h"
#include "TempFolder.h"
#include "velimcore/FormatCodecCorrelation.h"
#include "velimcore/FormatCodecPropertySetIterator.h"
#include "velimcore/ReadImageFileFrameInterface.h"
#include "velimcore/ReadImageFileInterface.h"
#include "velimcore/TestHooks.h"

using namespace doqtest;

namespace {

// Null means disarmed. It is a global because the copies that must throw are made inside the
// codec, out of the test's reach.
void (*raiseInClone)() = nullptr;

// A host correlation whose copies throw once armed: the frame copies it into every property set.
struct ThrowingCorrelation : Velim::FormatCodecCorrelation {
  // Raises before allocating, so a throwing copy leaves nothing to free. A copy is again a
  // ThrowingCorrelation, so copies of copies throw as well.
  Velim::FormatCodecPropertyInterface *clone() const override {
    if (raiseInClone != nullptr) raiseInClone();
    return new ThrowingCorrelation(*this);
  }
};

// Each test gets its own valid a.doq, so a null answer comes from the throwing host object and not
// from the file. TearDown resets the two globals that tests change.
class DoqHostCallGuard : public ::testing::Test {
 protected:
  void SetUp() override {
    useDoqStrings();
    ASSERT_TRUE(DoqFileWriter::minimal(8, 10, PixelKind::Grey)
                    .write(folder.file("a.doq"), patternPixels(8, 10, PixelKind::Grey)));
  }
  void TearDown() override {
    raiseInClone = nullptr;
    Velim::testing::setExternalCorrelationProvider(nullptr);
  }
  Velim::FileSpecifier file() const { return Velim::FileSpecifier::fromUtf8(folder.file("a.doq")); }

  TempFolder folder;
  DoqFormatCodec codec;
};

TEST_F(DoqHostCallGuard, OpeningAnswersNullWhenTheHostsCorrelationsThrow) {
  for (const hostcall::Thrower &thrower : hostcall::throwers()) {
    SCOPED_TRACE(thrower.kind);
    // The provider refers to the loop's thrower, so it is replaced on each pass and removed in
    // TearDown.
    Velim::testing::setExternalCorrelationProvider(
        [&](const Velim::FileSpecifier &, Velim::FormatCodecPropertySetIterator &) { thrower.raise(); });
    EXPECT_EQ(codec.openReadFile(file(), nullptr), nullptr);
  }
}

// The read file and the frame are opened while copies still work; only then is the correlation
// armed, so the throw happens inside the property calls.
TEST_F(DoqHostCallGuard, FrameAnswersNoPropertyWhenCopyingACorrelationThrows) {
  Velim::testing::setExternalCorrelationProvider(
      [](const Velim::FileSpecifier &, Velim::FormatCodecPropertySetIterator &set) {
        ThrowingCorrelation correlation;
        correlation.setValid(true);
        set.appendProperty(correlation);
      });
  std::unique_ptr<Velim::ReadImageFileInterface> read(codec.openReadFile(file(), nullptr));
  ASSERT_NE(read, nullptr);
  std::unique_ptr<Velim::ReadImageFileFrameInterface> frame(read->openFrame(0));
  ASSERT_NE(frame, nullptr);
  for (const hostcall::Thrower &thrower : hostcall::throwers()) {
    SCOPED_TRACE(thrower.kind);
    raiseInClone = thrower.raise;
    EXPECT_EQ(frame->getPropertySet(), nullptr);
    EXPECT_EQ(frame->openPropertyById(0), nullptr);
    EXPECT_EQ(frame->openPropertyByName(Velim::StringBuffer::fromUtf8("anything")), nullptr);
  }
  // Once disarmed, the same frame must give its property set again: the failures were passing ones
  // and did not spoil it.
  raiseInClone = nullptr;
  std::unique_ptr<Velim::FormatCodecPropertySetIterator> set(frame->getPropertySet());
  EXPECT_NE(set, nullptr);
}

}  // namespace
