// Memory that runs out in a DOQ open reaches the host as memory: every allocation of identifying a
// file, opening it and opening its frame fails once in turn, and each call that then fails tells
// ERROR_NOT_ENOUGH_MEMORY by the thread's last error, as a Windows library does.
#include "FailedOpens.h"
// The allocator above comes first; the rest follows.
#include <gtest/gtest.h>

#include <string>

#include "DoqFileWriter.h"
#include "DoqFormatCodec.h"
#include "DoqStrings.h"
#include "TempFolder.h"

using namespace doqtest;

namespace {

TEST(DoqMemory, EachAllocationOfAnOpenThatFailsIsSaidAsMemory) {
  useDoqStrings();
  TempFolder folder;
  const std::string name = folder.file("image.doq");
  ASSERT_TRUE(DoqFileWriter::full(6, 9, PixelKind::Rgb).write(name, patternPixels(6, 9, PixelKind::Rgb)));
  DoqFormatCodec codec;
  failingallocation::expectEachFailedOpenSaysMemory(codec, Velim::FileSpecifier::fromUtf8(name), 0);
}

}  // namespace
