// A generation-2 file worked out by hand, byte by byte, and its pixels worked out by hand from the
// decoding rules, without the test writer: a misreading that the writer and the decoder shared would
// pass every round trip, but not this.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "QVIOStreamUtils.h"
#include "QVIPixel.h"
#include "QVIRasterBuffer.h"
#include "QVIRef.h"
#include "QVIScene.h"
#include "mg2/MG2ImageReader.h"
#include "mg2/decode/MG2Decoder.h"

using namespace Quovane;

namespace {

// A 2 x 2 colour image (three bands Y, I, Q) of one level, so four subbands of 1 x 1: subband 0 (low in
// both directions) holds Y = 100 and I = 10, subband 1 (high across, low down) holds Y = 20, and
// subbands 2 and 3 have no table. Every band block carries the same table of three codes: lengths
// 1, 2 and 2 (counts 01 02), so by the canonical assignment code 0 is symbol 101 (a positive value in
// the next 8 raw bits), 10 is symbol 190 (the value 190 - 180 = 10) and 11 is symbol 200 (20). Every
// quantisation factor is 1.0 and every code block 1 x 1. No metadata, so dither is on.
const std::vector<uint8_t> kHandWorked = {
    0x6d, 0x73, 0x69, 0x64, 0x01, 0x00, 0x01,                    // "msid" 1.0, revision 1
    0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01,              // 3 bands, 1 level
    0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02,              // 2 x 2
    0x00, 0x00, 0x00, 0x29, 0x00, 0x00, 0x00, 0x9e,              // subband 0 table at 41, subband 1 at 158
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,              // subbands 2 and 3: none
    0xff, 0xd3,                                                  // the end of the header
    0xff, 0xac, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,              // 41: subband 0, dither column 0, row 0, 1 block
    0x00, 0x00, 0x00, 0x4d, 0x00, 0x00, 0x00, 0x76,              //   Y at 77, I at 118
    0x00, 0x00, 0x00, 0x00,                                      //   no Q
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,              //   left 0, top 0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,              //   right 0, bottom 0
    0xff, 0xaa, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 77: Y band block, 1 code of length 1 and 2 of 2
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,              //   no codes of lengths 9 to 16
    0x65, 0xbe, 0xc8,                                            //   symbols 101, 190, 200
    0x3f, 0x80, 0x00, 0x00,                                      //   Q 1.0
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,              //   code blocks 1 x 1
    0x00, 0x00, 0x00, 0x72,                                      //   its code block at 114
    0xff, 0xa3, 0x32, 0x00,                                      // 114: 0 (101), raw 01100100 (100), unread 0s
    0xff, 0xaa, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 118: I band block, the same table
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,              //   no codes of lengths 9 to 16
    0x65, 0xbe, 0xc8,                                            //   symbols 101, 190, 200
    0x3f, 0x80, 0x00, 0x00,                                      //   Q 1.0
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,              //   code blocks 1 x 1
    0x00, 0x00, 0x00, 0x9b,                                      //   its code block at 155
    0xff, 0xa3, 0x80,                                            // 155: 10 (190, the value 10)
    0xff, 0xac, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01,              // 158: subband 1, dither column 1, row 0, 1 block
    0x00, 0x00, 0x00, 0xc2,                                      //   Y at 194
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,              //   no I, no Q
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,              //   left 0, top 0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,              //   right 0, bottom 0
    0xff, 0xaa, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 194: Y band block, the same table
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,              //   no codes of lengths 9 to 16
    0x65, 0xbe, 0xc8,                                            //   symbols 101, 190, 200
    0x3f, 0x80, 0x00, 0x00,                                      //   Q 1.0
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,              //   code blocks 1 x 1
    0x00, 0x00, 0x00, 0xe7,                                      //   its code block at 231
    0xff, 0xa3, 0xc0,                                            // 231: 11 (200, the value 20)
    0xff, 0xd9,                                                  // 234: the two bytes after the last subband
};

// The file opened by the reader, over a memory stream.
struct HandWorkedImage {
  HandWorkedImage() : stream(QVIOStreamUtils::newMemoryStream()) {
    stream->write(kHandWorked.data(), uint32_t(kHandWorked.size()));
    reader.adopt(MG2ImageReader::create());
    status = reader->initialize(stream.get(), nullptr, 1, 3);
  }

  // The 8-bit pixels of the whole image at a magnification, band by band, as the reader delivers them.
  std::vector<int> pixels(double magnification, uint32_t width, uint32_t height) {
    QVIRasterBuffer buffer(*reader->getPixelProps(), width, height, nullptr);
    EXPECT_EQ(reader->readScene(QVIScene(0, 0, width, height, magnification), buffer), QV_STATUS_SUCCESS);
    std::vector<int> out;
    for (uint16_t band = 0; band < 3; ++band)
      for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
          out.push_back(*static_cast<const uint8_t *>(buffer.getWindowSamplePtr(x, y, band)));
    return out;
  }

  // The same at a decode level as floats, before an integer output truncates: the decoder writes them
  // into a float buffer.
  std::vector<float> samples(int32_t level, uint32_t width, uint32_t height) {
    MG2Decoder decoder(const_cast<MG2FileDBInfo &>(*reader->getDatabase()), nullptr);
    const QVIPixel pixel(QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_FLOAT32);
    QVIRasterBuffer buffer(pixel, width, height, nullptr);
    EXPECT_EQ(decoder.beginDecode({0, 0, int32_t(width) - 1, int32_t(height) - 1}, level, height), QV_STATUS_SUCCESS);
    EXPECT_EQ(decoder.decodeStrip(buffer), QV_STATUS_SUCCESS);
    EXPECT_EQ(decoder.endDecode(), QV_STATUS_SUCCESS);
    std::vector<float> out;
    for (uint16_t band = 0; band < 3; ++band)
      for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
          out.push_back(*static_cast<const float *>(buffer.getWindowSamplePtr(x, y, band)));
    return out;
  }

  std::unique_ptr<QVIOStreamInf> stream;
  QVIRef<MG2ImageReader> reader;
  QVStatusCode status = QV_STATUS_FAILURE;
};

void expectNear(const std::vector<float> &got, const std::vector<float> &byHand) {
  ASSERT_EQ(got.size(), byHand.size());
  for (size_t i = 0; i < byHand.size(); ++i) EXPECT_NEAR(got[i], byHand[i], 1e-4) << i;
}

}  // namespace

// Full size, decode level 0.
// Gains: the root 1; the low-low child 1 x K x K = 1.3215904; the high-across child 1 x 1/K x K = 1.
// Steps, 1.0 x (1 / 1.5133281^0) / gain: 0.7566641 in subband 0, 1.0 in subband 1.
// Dequantisation, (q - 0.44) x step + step / 2: Y 100 -> 75.711807, I 10 -> 7.612041, Y 20 -> 20.06.
// Dither, band 0 only, value - step x table[row][column]: subband 0 at [0][0] = -0.16458599 gives
// Y 75.711807 + 0.1245363 = 75.836342; subband 1 at [0][1] = 0.124951 gives Y 20.06 - 0.124951 = 19.935049.
// Columns, the 9/7 steps on a pair (low x, high 0) mirrored at both ends: x - 2 delta 0 = x, then
// -2 gamma x = -1.7658222 x, then x + 2 beta (-1.7658222 x) = 0.8128931 x, then
// -1.7658222 x + 2 alpha 0.8128931 x = 0.8128931 x: Y 61.646835 and 61.646835 down the low-across
// column, I 6.187776 and 6.187776, Y 16.205063 and 16.205063 down the high-across column.
// Rows, the same steps on (low l, high h) = (61.646835, 16.205063): l - 2 delta h = 47.272724,
// h - 2 gamma 47.272724 = -67.270164, 47.272724 + 2 beta (-67.270164) = 40.144760,
// -67.270164 + 2 alpha 40.144760 = 60.079811: Y 40.144760 left, 60.079811 right, in both rows;
// I: (6.187776, 0) gives 5.03 and 5.03.
// Colour, R = 0.94521606 I + Y + 0.63271606 Q + 0.5, G = -0.28935185 I + Y - 0.6018519 Q + 0.5,
// B = -1.099537 I + Y + 1.712963 Q + 0.5 with Q = 0: left column R 45.399197, G 39.189320,
// B 35.114090; right column R 65.334244, G 59.124371, B 55.049141; truncated 45 39 35 and 65 59 55.
TEST(MG2HandWorkedFile, DecodesToThePixelsWorkedOutByHand) {
  HandWorkedImage image;
  ASSERT_EQ(image.status, QV_STATUS_SUCCESS);
  EXPECT_EQ(image.reader->getWidth(), 2u);
  EXPECT_EQ(image.reader->getHeight(), 2u);
  EXPECT_TRUE(image.reader->getDither());
  EXPECT_EQ(image.pixels(1.0, 2, 2), (std::vector<int>{45, 65, 45, 65, 39, 59, 39, 59, 35, 55, 35, 55}));
  expectNear(image.samples(0, 2, 2), {45.399197f, 65.334244f, 45.399197f, 65.334244f, 39.189320f, 59.124371f,
                                      39.189320f, 59.124371f, 35.114090f, 55.049141f, 35.114090f, 55.049141f});
}

// Half size, decode level 1 = L: subband 0 alone, no synthesis. The root's gain is 1.3215904, the step
// 1.0 x (1 / 1.5133281) / 1.3215904 = 0.5; Y 100 -> 99.56 x 0.5 + 0.25 = 50.03, dithered
// 50.03 + 0.5 x 0.16458599 = 50.112293; I 10 -> 5.03. R 5.03 x 0.94521606 + 50.112293 + 0.5 = 55.366730,
// G -5.03 x 0.28935185 + 50.112293 + 0.5 = 49.156853, B -5.03 x 1.099537 + 50.112293 + 0.5 = 45.081622.
TEST(MG2HandWorkedFile, DecodesItsLowBandAtHalfSize) {
  HandWorkedImage image;
  ASSERT_EQ(image.status, QV_STATUS_SUCCESS);
  EXPECT_EQ(image.pixels(0.5, 1, 1), (std::vector<int>{55, 49, 45}));
  expectNear(image.samples(1, 1, 1), {55.366730f, 49.156853f, 45.081622f});
}
