// Memory that runs out in a FAST open reaches the host as memory: every allocation of identifying a
// product, opening it and opening its first frame fails once in turn, and each call that then fails
// tells ERROR_NOT_ENOUGH_MEMORY by the thread's last error, as a Windows library does.
#include "FailedOpens.h"
// The allocator above comes first; the rest follows.
#include <gtest/gtest.h>

#include "FastTestProduct.h"

namespace {

class FastMemory : public ::testing::Test, public FastTestProduct {};

TEST_F(FastMemory, EachAllocationOfAnOpenThatFailsIsSaidAsMemory) {
  product.bands = "12";
  write();
  failingallocation::expectEachFailedOpenSaysMemory(codec, header(), FASTDataSet::Valid);
}

}  // namespace
