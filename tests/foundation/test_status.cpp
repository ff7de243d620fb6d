#include <gtest/gtest.h>

#include "QVStatus.h"
#include "QVUtilException.h"

using namespace Quovane;

static_assert(sizeof(QVStatusCode) == 4, "status codes travel as 32-bit values");
static_assert(QV_STATUS_STATUS_DATA_UNAVAILABLE == 3070 && QV_STATUS_FILE_OPEN_FAILED == 50613 &&
                  QV_STATUS_MG2_SUBBAND_REGION == 8008 && QV_STATUS_STREAM_OUT_OF_MEMORY == 145013,
              "codes quoted by other parts keep their numbers");

TEST(UtilException, CarriesItsCodeThroughCopyAndThrow) {
  QVUtilException original(QV_STATUS_OUT_OF_MEMORY);
  QVUtilException copy(original);
  EXPECT_EQ(original.getStatus(), 8u);
  EXPECT_EQ(copy.getStatus(), 8u);
  try {
    throw copy;
  } catch (const QVUtilException &caught) {
    EXPECT_EQ(caught.getStatus(), 8u);
  }
}
