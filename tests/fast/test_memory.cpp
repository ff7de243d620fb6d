// Memory that runs out in a FAST open reaches the host as memory: every allocation of identifying a
// product, opening it and opening its first frame fails once in turn, and each call that then fails
// tells ERROR_NOT_ENOUGH_MEMORY by the thread's last error, as a Windows library does.
#include "FailingAllocation.h"
// The allocator above comes first; the rest follows.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FastTestProduct.h"
#include "velimcore/ReadImageFileFrameInterface.h"
#include "velimcore/ReadImageFileInterface.h"
#include "win32layer.h"

namespace {

using failingallocation::Allocations;

class FastMemory : public ::testing::Test, public FastTestProduct {};

TEST_F(FastMemory, EachAllocationOfAnOpenThatFailsIsSaidAsMemory) {
  product.bands = "12";
  write();
  const Velim::FileSpecifier path = header();
  // Which call failed, if one did, and whether it told memory.
  const auto open = [&](std::string &failed) {
    failed.clear();
    SetLastError(ERROR_SUCCESS);
    if (codec.identifyFile(path, nullptr) != FASTDataSet::Valid) {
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
