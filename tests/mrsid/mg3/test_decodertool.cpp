// The decoder tool's answers about its image (information, levels, sizes at levels) and its read of a
// level rectangle of a stage into interleaved pixels, against the same scenes read by the reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "MG3DecodeFixture.h"
#include "MG3LosslessImage.h"
#include "MrSIDSamples.h"
#include "mg3/decode/MG3FileSimpleDecoderTool.h"

using namespace Quovane;
using namespace mg3test;

TEST(MG3DecoderTool, AnswersAboutItsImage) {
  MG3DecodeFixture f;
  ASSERT_EQ(f.open(writeLosslessFile(sidsamples::mg3Sample(45, 38, 3, 8, 2))), QV_STATUS_SUCCESS);
  // The reader makes its tool for the first scene.
  DecodedScene first;
  ASSERT_EQ(f.read(MG3DecodeFixture::scene(0, 0, 4, 4, 0), first), QV_STATUS_SUCCESS);
  ASSERT_NE(f.reader().getDecoderTool(), nullptr);
  const MG3DecoderTool &tool = *f.reader().getDecoderTool();
  ASSERT_NE(tool.getImageInfo(), nullptr);
  EXPECT_EQ(tool.getImageInfo()->getWidth(), 45u);
  EXPECT_EQ(tool.getImageInfo()->getBands(), 3);
  EXPECT_EQ(tool.getNumLevels(), 2);
  const struct {
    int32_t level;
    uint32_t width, height;
  } sizes[] = {{0, 45, 38}, {1, 23, 19}, {2, 12, 10}, {-1, 90, 76}};
  for (const auto &s : sizes) {
    uint32_t width = 0, height = 0;
    ASSERT_EQ(tool.getSizeAtLevel(s.level, width, height), QV_STATUS_SUCCESS) << s.level;
    EXPECT_EQ(width, s.width) << s.level;
    EXPECT_EQ(height, s.height) << s.level;
  }
}

TEST(MG3DecoderTool, ReadsALevelRectangleOfAStage) {
  MG3DecodeFixture f;
  ASSERT_EQ(f.open(writeLosslessFile(sidsamples::mg3Sample(45, 38, 3, 8, 2))), QV_STATUS_SUCCESS);
  const struct {
    int32_t level;
    MG3Rect rect;
  } cases[] = {{0, MG3Rect(3, 4, 20, 15)}, {1, MG3Rect(0, 0, 22, 18)}, {2, MG3Rect(5, 2, 11, 9)}};
  for (const auto &c : cases) {
    const int32_t width = int32_t(c.rect.width()), height = int32_t(c.rect.height());
    DecodedScene want;
    ASSERT_EQ(f.read(MG3DecodeFixture::scene(c.rect.x0, c.rect.y0, width, height, c.level), want), QV_STATUS_SUCCESS);
    void *pixels = nullptr;
    ASSERT_EQ(MG3DecoderTool::readLevelRect(f.reader(), c.level, c.rect, pixels), QV_STATUS_SUCCESS) << c.level;
    const uint8_t *got = static_cast<const uint8_t *>(pixels);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
      for (size_t b = 0; b < 3; ++b) ASSERT_EQ(got[i * 3 + b], want.bands[b][i]) << "level " << c.level << " at " << i;
    std::free(pixels);
  }
  // An empty rectangle is refused; one beyond the image fails in the read and hands nothing back.
  void *pixels = nullptr;
  EXPECT_EQ(MG3DecoderTool::readLevelRect(f.reader(), 0, MG3Rect(4, 4, 3, 9), pixels), QV_STATUS_MG3_BAD_REQUEST);
  EXPECT_NE(MG3DecoderTool::readLevelRect(f.reader(), 2, MG3Rect(0, 0, 40, 9), pixels), QV_STATUS_SUCCESS);
  EXPECT_EQ(pixels, nullptr);
}
