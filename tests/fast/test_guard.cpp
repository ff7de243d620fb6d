// Whatever a host object throws inside a FAST entry point ends as that entry point's documented
// failure answer; nothing reaches the host, and nothing leaks (the sanitizers' leak check).
#include <gtest/gtest.h>

#include <memory>

#include "FastTestProduct.h"
#include "HostCallThrowers.h"
#include "velimcore/FindFileInterface.h"
#include "velimcore/ReadImageFileFrameInterface.h"
#include "velimcore/ReadImageFileInterface.h"

namespace {

// A host finder that throws once armed, and otherwise finds nothing (the codec falls back to the
// header's folder).
struct ThrowingFinder : Velim::FindFileInterface {
  bool findFile(Velim::ImageFormatCodec *, const Velim::FileSpecifier &, const Velim::FileSpecifier &,
                Velim::FileSpecifier &) override {
    if (raise != nullptr) raise();
    return false;
  }
  void (*raise)() = nullptr;
};

class FastHostCallGuard : public ::testing::Test, public FastTestProduct {
 protected:
  void SetUp() override { write(); }
  ThrowingFinder finder;
};

TEST_F(FastHostCallGuard, CodecAnswersNotRecognisedAndNull) {
  for (const hostcall::Thrower &thrower : hostcall::throwers()) {
    SCOPED_TRACE(thrower.kind);
    finder.raise = thrower.raise;
    EXPECT_EQ(codec.identifyFile(header(), &finder), FASTDataSet::BadHeader);
    EXPECT_EQ(codec.openReadFile(header(), &finder), nullptr);
  }
}

TEST_F(FastHostCallGuard, ReadFileAnswersNoFrameAndAnEmptySpecifier) {
  std::unique_ptr<Velim::ReadImageFileInterface> file(codec.openReadFile(header(), &finder));
  ASSERT_NE(file, nullptr);
  ASSERT_GT(file->numFrames(), 0);
  for (const hostcall::Thrower &thrower : hostcall::throwers()) {
    SCOPED_TRACE(thrower.kind);
    finder.raise = thrower.raise;
    EXPECT_EQ(file->openFrame(0), nullptr);
    EXPECT_EQ(file->getFileSpecifierAt(1).utf8(), "");
  }
  finder.raise = nullptr;
  std::unique_ptr<Velim::ReadImageFileFrameInterface> frame(file->openFrame(0));
  EXPECT_NE(frame, nullptr);
}

}  // namespace
