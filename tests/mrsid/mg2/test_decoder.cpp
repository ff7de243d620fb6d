#include "MG2Fixtures.h"

#include "QVIInterruptDelegate.h"
#include "mg2/decode/MG2ColorConvert.h"
#include "mg2/decode/MG2Decoder.h"

using namespace MG2Test;

namespace {

TEST(MG2ColorConvert, KnownAnswers) {
  const float y[1] = {100.0f}, zero[1] = {0.0f};
  const float *yiq[3] = {y, zero, zero};
  uint8_t r = 0, g = 0, b = 0;
  uint8_t *rgb[3] = {&r, &g, &b};
  mg2ConvertYIQToRGB(rgb, 1, yiq, 1, 1, 1, 255.0f);
  EXPECT_EQ(100, r);
  EXPECT_EQ(100, g);
  EXPECT_EQ(100, b);

  // Y = 100, I = Q = 0 gives C' = M' = Y' = 2 x (255 - 100) = 310, so u = 310; with K = u black is 0
  // and the three inks stay C', M', Y' (clamped to 255).
  const float k[1] = {310.0f}, nan[1] = {NAN};
  const float *four[4] = {y, zero, zero, k};
  uint8_t c[4] = {};
  uint8_t *cmyk[4] = {&c[0], &c[1], &c[2], &c[3]};
  mg2ConvertToCMYK(cmyk, 1, four, 1, 1, 1, 255.0f);
  EXPECT_EQ((std::vector<uint8_t>{255, 255, 255, 0}), std::vector<uint8_t>(c, c + 4));
  const float *greyNan = nan;
  uint16_t out = 7;
  mg2ConvertGray(&out, 1, greyNan, 1, 1, 1, 65535.0f);
  EXPECT_EQ(0, out) << "a NaN never reaches an integer conversion";
}

TEST(MG2Decoder, ColourImagesComeBackExact) {
  for (const uint32_t bands : {3u, 4u}) {
    for (uint32_t levels = 1; levels <= 3; ++levels) {
      SCOPED_TRACE(testing::Message() << bands << " bands, L=" << levels);
      const MG2SourceImage image = randomImage(37, 29, bands, 5 + levels);
      // The ink planes double the error of the components, so CMYK is coded more finely.
      MG2EncodeOptions o = options(levels);
      o.q0 = bands == 4 ? 0.02f : 0.05f;
      OpenImage open(writeMG2Image(image, o));
      ASSERT_EQ(QV_STATUS_SUCCESS, open.status);
      const Decoded d = decodeWhole(*open.reader, QVI_SAMPLE_UINT8, 0, 7);
      ASSERT_EQ(QV_STATUS_SUCCESS, d.status);
      ASSERT_EQ(37u, d.width);
      size_t wrong = 0;
      for (uint32_t b = 0; b < bands; ++b)
        for (size_t i = 0; i < size_t(37) * 29; ++i) wrong += d.samples[b * 37 * 29 + i] != image.planes[b][i];
      EXPECT_EQ(0u, wrong);
    }
  }
}

TEST(MG2Decoder, OutputTypes) {
  // IMAGE::DATA_TYPE 2 makes the pixels 16-bit; 8-bit data decode to the same values.
  const MG2SourceImage grey = randomImage(24, 20, 1, 2);
  OpenImage wide(writeMG2Image(grey, options(2, true, 2)));
  ASSERT_EQ(QV_STATUS_SUCCESS, wide.status);
  EXPECT_EQ(QVI_SAMPLE_UINT16, wide.reader->getPixelProps()->getDataType());
  const Decoded d16 = decodeWhole(*wide.reader, QVI_SAMPLE_UINT16);
  ASSERT_EQ(QV_STATUS_SUCCESS, d16.status);
  for (size_t i = 0; i < grey.planes[0].size(); ++i) ASSERT_EQ(grey.planes[0][i], d16.samples[i]);

  OpenImage cmyk(writeMG2Image(randomImage(16, 16, 4, 3), options(1, true, 1)));
  ASSERT_EQ(QV_STATUS_SUCCESS, cmyk.status);
  EXPECT_EQ(QV_STATUS_MG2_UNSUPPORTED_OUTPUT, decodeWhole(*cmyk.reader, QVI_SAMPLE_FLOAT32).status);

  // A signed 8-bit buffer receives nothing, and the read fails rather than hand it on as pixels.
  OpenImage signedImage(writeMG2Image(grey, options(2, true, 10)));
  ASSERT_EQ(QV_STATUS_SUCCESS, signedImage.status);
  const QVIPixel pixel(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_SINT8);
  QVIRasterBuffer buffer(pixel, 24, 20, nullptr);
  std::memset(buffer.getWindowBandData(0), 0x5A, 24 * 20);
  ASSERT_EQ(QV_STATUS_MG2_UNSUPPORTED_OUTPUT, signedImage.reader->readScene(QVIScene(0, 0, 24, 20, 1.0), buffer));
  EXPECT_EQ(0x5A, static_cast<uint8_t *>(buffer.getWindowBandData(0))[24 * 20 - 1]);
}

// Answers QV_STATUS_SUCCESS to the read's first question and asks every later one to stop.
struct StopAfterFirst : QVIInterruptDelegate {
  int calls = 0;
  QVStatusCode getInterrupt() override { return ++calls > 1 ? QV_STATUS_FAILURE : QV_STATUS_SUCCESS; }
};

TEST(MG2Decoder, AnInterruptStopsTheDecode) {
  OpenImage open(writeMG2Image(randomImage(20, 16, 1, 6), options(1)));
  ASSERT_EQ(QV_STATUS_SUCCESS, open.status);
  StopAfterFirst stop;
  open.reader->setInterruptDelegate(&stop);
  EXPECT_EQ(QV_STATUS_MG2_INTERRUPTED, decodeWhole(*open.reader, QVI_SAMPLE_UINT8).status);
}

TEST(MG2Decoder, StripsAndFailures) {
  const std::vector<uint8_t> bytes = writeMG2Image(randomImage(30, 20, 1, 4), options(2));
  OpenImage open(bytes);
  ASSERT_EQ(QV_STATUS_SUCCESS, open.status);
  MG2FileDBInfo &database = const_cast<MG2FileDBInfo &>(*open.reader->getDatabase());
  MG2Decoder decoder(database, nullptr);
  ASSERT_EQ(QV_STATUS_SUCCESS, decoder.initialize());
  ASSERT_EQ(QV_STATUS_SUCCESS, decoder.beginDecode({0, 0, 29, 19}, 0, 7));
  EXPECT_EQ(3u, decoder.getNumStrips()) << "the last strip is shorter";
  ASSERT_EQ(QV_STATUS_SUCCESS, decoder.beginDecode({40, 0, 50, 19}, 0, 7));
  EXPECT_EQ(0u, decoder.getNumStrips());
  const QVIPixel pixel(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT8);
  QVIRasterBuffer buffer(pixel, 30, 7, nullptr);
  EXPECT_EQ(QV_STATUS_SUCCESS, decoder.decodeStrip(buffer)) << "an empty scene still answers 0";
  EXPECT_EQ(QV_STATUS_SUCCESS, decoder.endDecode());

  // A code block without its FF A3 fails the strip that needs it, which is then not passed.
  std::vector<uint8_t> damaged = bytes;
  for (size_t i = 30; i + 1 < damaged.size(); ++i) {
    if (damaged[i] == 0xFF && damaged[i + 1] == 0xA3) {
      damaged[i + 1] = 0xA4;
      break;
    }
  }
  OpenImage broken(damaged);
  ASSERT_EQ(QV_STATUS_SUCCESS, broken.status);
  MG2Decoder bad(const_cast<MG2FileDBInfo &>(*broken.reader->getDatabase()), nullptr);
  ASSERT_EQ(QV_STATUS_SUCCESS, bad.beginDecode({0, 0, 29, 19}, 0, 64));
  QVIRasterBuffer whole(pixel, 30, 20, nullptr);
  EXPECT_EQ(QV_STATUS_MG2_BLOCK_MARKER, bad.decodeStrip(whole));
  EXPECT_EQ(0u, bad.getNextStrip());
  EXPECT_EQ(QV_STATUS_SUCCESS, bad.endDecode());
}

}  // namespace
