// Writes the three images of the all-core comparison (every_core.sh) into a folder, each beside its
// pixels as PGM or PPM: a 2048 x 2048 grey and a 1024 x 1024 RGB lossless MG3 image (3 levels, subblock
// size 64), and a 1024 x 1024 RGB MG2 image coded at about one bit per pixel (5 levels, 64 x 64 code
// blocks). The pixels are smooth structure with texture, different in each band.
#include <cmath>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "MG2TestWriter.h"
#include "MG3LosslessImage.h"

namespace {

// Each band is one row-major vector of side * side samples, the order that writeRaster indexes.
// Seeds and formula are fixed, so the 1024 RGB images of writeMG3 and writeMG2 get the same
// pixels.
std::vector<std::vector<int32_t>> pixels(int32_t side, uint16_t bands) {
  std::vector<std::vector<int32_t>> out(bands, std::vector<int32_t>(size_t(side) * side));
  for (uint16_t b = 0; b < bands; ++b) {
    // A generator per band makes the noise differ between bands, and leaves a band's samples
    // independent of how many bands are asked for.
    std::mt19937 rng(42 + b);
    std::normal_distribution<double> noise(0.0, 6.0);
    for (int32_t y = 0; y < side; ++y)
      for (int32_t x = 0; x < side; ++x) {
        const double v = 128 + 70 * std::sin((x + 40 * b) / 90.0) * std::cos(y / 130.0) +
                         30 * std::sin((x + y) / (25.0 + 5 * b)) + noise(rng);
        // The waves alone stay within 28 to 228 (128 - 70 - 30 to 128 + 70 + 30), but the noise
        // has no bound, so its rare tails are clamped to keep each sample in one byte.
        out[b][size_t(y) * side + x] = int32_t(std::lround(std::min(255.0, std::max(0.0, v))));
      }
  }
  return out;
}

bool write(const std::string &path, const std::vector<uint8_t> &bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

// Needs one band or three, each with side * side values of 0 to 255, because the header offers
// only P5 and P6 with a maximum of 255.
bool writeRaster(const std::string &path, int32_t side, const std::vector<std::vector<int32_t>> &bands) {
  std::ofstream out(path, std::ios::binary);
  out << (bands.size() == 3 ? "P6\n" : "P5\n") << side << " " << side << "\n255\n";
  // One row with its bands interleaved: with three bands, band 1 of pixel 2 lands at byte 2 * 3 +
  // 1 = 7.
  std::vector<char> row(size_t(side) * bands.size());
  for (int32_t y = 0; y < side; ++y) {
    for (int32_t x = 0; x < side; ++x)
      for (size_t b = 0; b < bands.size(); ++b) row[size_t(x) * bands.size() + b] = char(bands[b][size_t(y) * side + x]);
    out.write(row.data(), std::streamsize(row.size()));
  }
  return bool(out);
}

bool writeMG3(const std::string &base, int32_t side, uint16_t bands) {
  mg3test::LosslessImage image;
  image.header.width = image.header.height = side;
  image.header.levels = 3;
  image.header.subblockSize = 64;
  image.header.colorSpace = bands == 3 ? 10 : 1;
  image.header.transform = bands == 3 ? 10 : 1;
  image.planeset.order = 1;
  image.planeset.layout = 2;
  const std::vector<std::vector<int32_t>> values = pixels(side, bands);
  for (const std::vector<int32_t> &band : values) {
    mg3test::Plane plane(side, side);
    plane.values = band;
    image.pixels.push_back(plane);
  }
  // The raster is written only once the .sid has succeeded, from the same values that were
  // encoded.
  return write(base + ".sid", mg3test::writeLosslessFile(image)) &&
         writeRaster(base + (bands == 3 ? ".ppm" : ".pgm"), side, values);
}

bool writeMG2(const std::string &base, int32_t side) {
  const std::vector<std::vector<int32_t>> values = pixels(side, 3);
  MG2Test::MG2SourceImage image{uint32_t(side), uint32_t(side), {}, 255.0};
  for (const std::vector<int32_t> &band : values) image.planes.emplace_back(band.begin(), band.end());
  MG2Test::MG2EncodeOptions options;
  options.levels = 5;
  options.q0 = 8.0f;
  options.layout.blockWidth = options.layout.blockHeight = 256;
  options.layout.codeBlockWidth = options.layout.codeBlockHeight = 64;
  options.layout.metadata = MG2Test::mg2Metadata(true);
  // The raster holds the source pixels, not decoded ones, so a decode of this lossy image differs
  // from it by the coding error.
  return write(base + ".sid", MG2Test::writeMG2Image(image, options)) && writeRaster(base + ".ppm", side, values);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::cerr << "usage: make-core-images FOLDER\n";
    return 2;
  }
  const std::string folder = argv[1];
  // The first failure skips the remaining images and leaves earlier files in place. The folder
  // must already exist, since opening an output stream creates no directories.
  if (!writeMG3(folder + "/grey2048", 2048, 1) || !writeMG3(folder + "/rgb1024", 1024, 3) ||
      !writeMG2(folder + "/mg2rgb1024", 1024)) {
    std::cerr << "cannot write the images into " << folder << "\n";
    return 1;
  }
  return 0;
}
