/*
 * Encodes random grey images with the test writer and requires the same pixels back from the
 * reader, at two sizes and with one to four levels.
 */
#include "MG2Fixtures.h"

using namespace MG2Test;

namespace {

TEST(MG2RoundTrip, GreyImagesComeBackExactAtEveryDepth) {
  // Sides of 37 and 29 split unevenly at once (19 low and 18 high columns), while 40 x 24 halves
  // evenly three times.
  for (const auto &size : {std::pair<uint32_t, uint32_t>{37, 29}, {40, 24}}) {
    for (uint32_t levels = 1; levels <= 4; ++levels) {
      SCOPED_TRACE(testing::Message() << size.first << "x" << size.second << " L=" << levels);
      const MG2SourceImage image = randomImage(size.first, size.second, 1, levels);
      OpenImage open(writeMG2Image(image, options(levels)));
      ASSERT_EQ(QV_STATUS_SUCCESS, open.status);
      const Decoded d = decodeWhole(*open.reader, QVI_SAMPLE_UINT8);
      ASSERT_EQ(QV_STATUS_SUCCESS, d.status);
      ASSERT_EQ(size.first, d.width);
      ASSERT_EQ(size.second, d.height);
      size_t wrong = 0;
      for (uint32_t y = 0; y < d.height; ++y)
        for (uint32_t x = 0; x < d.width; ++x) wrong += d.at(x, y) != image.planes[0][size_t(y) * d.width + x];
      EXPECT_EQ(0u, wrong);
    }
  }
}

}  // namespace
