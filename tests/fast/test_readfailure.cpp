#include <gtest/gtest.h>

#include "FailedReads.h"
#include "FastTestProduct.h"

namespace {

// The reads of a three-band product: its header and each band file, for the frames and their rows.
TEST(FastReadFailure, EachFailedReadOfTheProductIsToldAsTheDevicesFailure) {
  useBuiltResourceLibrary();
  FastTestProduct fast;
  fast.product.bands = "123";
  fast.write();
  failedreads::expectEachFailedReadIsTold(fast.codec, fast.header(), 40);
}

}  // namespace
