// Fails every allocation of a host's open of one file in turn (identifying it, opening it and opening
// its first frame, on the host's thread): each call that then fails must tell ERROR_NOT_ENOUGH_MEMORY
// by the thread's last error, as a Windows library does. It brings the failing allocator with it, so
// exactly one source file of a program includes it.
#pragma once

#include "FailingAllocation.h"
// The allocator above comes first; the rest follows.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "velimcore/ImageFormatCodec.h"
#include "velimcore/ReadImageFileFrameInterface.h"
#include "velimcore/ReadImageFileInterface.h"
#include "win32layer.h"

namespace failingallocation {

// `recognised` is what the codec's identify answers for the file when nothing fails.
inline void expectEachFailedOpenSaysMemory(Velim::ImageFormatCodec &codec, const Velim::FileSpecifier &path,
                                           int recognised) {
  // Which call failed, if one did, and whether it told memory.
  const auto open = [&](std::string &failed) {
    failed.clear();
    SetLastError(ERROR_SUCCESS);
    if (codec.identifyFile(path, nullptr) != recognised) {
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

}  // namespace failingallocation
