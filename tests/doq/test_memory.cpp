// Memory that runs out in a DOQ open reaches the host as memory: every allocation of identifying a
// file, opening it and opening its frame fails once in turn, and each call that then fails tells
// ERROR_NOT_ENOUGH_MEMORY by the thread's last error, as a Windows library does.
#include "FailingAllocation.h"
// The allocator above comes first; the rest follows.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DoqFileWriter.h"
#include "DoqFormatCodec.h"
#include "DoqStrings.h"
#include "TempFolder.h"
#include "velimcore/ReadImageFileFrameInterface.h"
#include "velimcore/ReadImageFileInterface.h"
#include "win32layer.h"

using namespace doqtest;

namespace {

using failingallocation::Allocations;

TEST(DoqMemory, EachAllocationOfAnOpenThatFailsIsSaidAsMemory) {
  useDoqStrings();
  TempFolder folder;
  const std::string name = folder.file("image.doq");
  ASSERT_TRUE(DoqFileWriter::full(6, 9, PixelKind::Rgb).write(name, patternPixels(6, 9, PixelKind::Rgb)));
  const Velim::FileSpecifier path = Velim::FileSpecifier::fromUtf8(name);
  DoqFormatCodec codec;
  // Which call failed, if one did, and whether it told memory.
  const auto open = [&](std::string &failed) {
    failed.clear();
    SetLastError(ERROR_SUCCESS);
    if (codec.identifyFile(path, nullptr) != 0) {
      failed = "identify";
    } else {
      std::unique_ptr<Velim::ReadImageFileInterface> file(codec.openReadFile(path, nullptr));
      std::unique_ptr<Velim::ReadImageFileFrameInterface> frame(file ? file->openFrame(0) : nullptr);
      if (!file) failed = "openReadFile";
      if (file && !frame) failed = "openFrame";
    }
    return GetLastError() == ERROR_NOT_ENOUGH_MEMORY;
  };
  std::string failed;
  long opening;
  {
    Allocations all;
    open(failed);
    opening = all.done();
  }
  ASSERT_EQ(failed, "");
  ASSERT_GT(opening, 0);
  for (long failure = 0; failure < opening; ++failure) {
    bool memory;
    {
      Allocations one(failure);
      memory = open(failed);
    }
    if (!failed.empty()) {
      EXPECT_TRUE(memory) << "allocation " << failure << ": " << failed;
    }
  }
}

}  // namespace
