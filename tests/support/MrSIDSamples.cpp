/*
 * Builds the sample images from one formula, so that a test can call pattern() again for the
 * values it expects. writeMG2Sample() and mg3Sample() fill one plane per band from it, the first
 * giving finished file bytes and the second an image that still has to be written.
 * mixedMosaicSample() joins the two routes in one file. All of it works in memory except
 * writeFile().
 */
#include "MrSIDSamples.h"

#include <algorithm>
#include <fstream>

#include "ClassicalBlockWriter.h"
#include "MG2TestWriter.h"
#include "MG3TestWriter.h"

namespace sidsamples {

bool writeFile(const std::string &path, const Bytes &bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
  // The stream buffers, so a write error may show only at the flush; a failed open gives false
  // here too.
  return bool(out.flush());
}

std::vector<int32_t> pattern(uint32_t width, uint32_t height, uint16_t band, int32_t maximum) {
  std::vector<int32_t> plane(size_t(width) * height);
  const int64_t span = int64_t(width) + 2 * int64_t(height) + 28;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      // For 64 x 48 and maximum 255, span is 188 and the last pixel of band 0 gives 255 * 157 /
      // 188 = 212. The 28 keeps the ramp below the maximum for bands 0 to 4.
      const int64_t ramp = int64_t(maximum) * (x + 2 * int64_t(y) + 7 * band) / span;
      // From -4 to 4 steps; a step is 1 for 8-bit samples and 257 for a maximum of 65535. The sum
      // can leave the range at both ends, hence the clamp.
      const int64_t texture = (int64_t((x * 7 + y * 13 + band * 5) % 9) - 4) * std::max(1, maximum / 255);
      plane[size_t(y) * width + x] = int32_t(std::clamp<int64_t>(ramp + texture, 0, maximum));
    }
  return plane;
}

Bytes epsgPlacementBlock(uint16_t code, double x, double y, double resolution) {
  using metadatatest::ClassicalBlockWriter;
  ClassicalBlockWriter w;
  w.numeric<uint16_t>("GEO::ProjectedCSTypeGeoKey", ClassicalBlockWriter::UINT16, {code}, {1});
  w.numeric<uint16_t>("GEO::HORIZONTAL_DATUM", ClassicalBlockWriter::UINT16, {6326}, {1});
  w.numeric<uint16_t>("IMAGE::HORIZONTAL_UNITS", ClassicalBlockWriter::UINT16, {9001}, {1});
  w.numeric<double>("IMAGE::XY_ORIGIN", ClassicalBlockWriter::FLOAT64, {x, y}, {2});
  w.numeric<double>("IMAGE::X_RESOLUTION", ClassicalBlockWriter::FLOAT64, {resolution}, {1});
  // Negative because y falls from one row to the next.
  w.numeric<double>("IMAGE::Y_RESOLUTION", ClassicalBlockWriter::FLOAT64, {-resolution}, {1});
  return w.endRecord().data();
}

Bytes writeMG2Sample(const MG2Sample &sample) {
  MG2Test::MG2SourceImage image;
  image.width = sample.width;
  image.height = sample.height;
  for (uint16_t band = 0; band < sample.bands; ++band) {
    const std::vector<int32_t> plane = pattern(sample.width, sample.height, band, 255);
    image.planes.emplace_back(plane.begin(), plane.end());
  }
  MG2Test::MG2EncodeOptions options;
  options.levels = sample.levels;
  options.layout.metadata = MG2Test::mg2Metadata(true, sample.dataType);
  return MG2Test::writeMG2Image(image, options);
}

mg3test::LosslessImage mg3Sample(uint32_t width, uint32_t height, uint16_t bands, uint8_t precision, uint8_t levels) {
  mg3test::LosslessImage image;
  image.header.width = width;
  image.header.height = height;
  image.header.levels = levels;
  image.header.subblockSize = 16;
  image.header.precision = precision;
  // Precision 8 gives 255, 16 gives 65535.
  image.header.maximum = int32_t((int64_t(1) << precision) - 1);
  image.header.colorSpace = bands == 3 ? 10 : 1;
  image.header.transform = bands == 3 ? 10 : 1;
  for (uint16_t band = 0; band < bands; ++band) {
    mg3test::Plane plane{int32_t(width), int32_t(height)};
    plane.values = pattern(width, height, band, image.header.maximum);
    image.pixels.push_back(plane);
  }
  return image;
}

Bytes mixedMosaicSample() {
  mg3test::LosslessImage tile = mg3Sample(16, 12, 1, 8, 1);
  tile.record = mg3test::PropertiesRecord{};
  tile.record->geo = std::vector<double>{16, 11, 0, 0, 1, -1};
  mg3test::FileBuilder mosaic;
  mosaic.raw(mg3test::writeMG3Packets(mg3test::losslessContent(tile)));
  // The whole generation-2 file, with its own header, is the payload of a single packet.
  mosaic.packet(mg3test::mg2ImagePacket(1), writeMG2Sample({16, 12, 1, 1, 0}));
  return mosaic.bytes();
}

}  // namespace sidsamples
