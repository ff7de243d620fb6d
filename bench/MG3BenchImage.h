// The square lossless MG3 images the MG3 and host-road benchmarks decode (4096 x 4096 unless a side is
// given): 8-bit RGB (colour transform code 10) or 8-bit grey, MQ-coded planes, by default smooth
// structure with noise, 3 levels, subblock size 64 and data-first planesets in pipe order. Each is
// written once, with its pixels as PPM or PGM (for the peer comparisons), into $MG3_BENCH_DIR (default
// /tmp/mg3_bench) and reused.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "MG3LosslessImage.h"
#include "MrSIDSamples.h"

namespace mg3bench {

constexpr int32_t kSide = 4096;
constexpr int32_t kLargestSide = 8192;

// How an image is cut and stored; the default is the images of the peer comparisons.
struct Format {
  uint8_t levels = 3;
  uint16_t subblockSize = 64;
  uint8_t layout = 2;  // 0 interleaved, 2 data-first
  uint8_t order = 1;   // subblock order code: 1 pipe, 5 subband by subband
  bool ramp = false;   // the pixels of the host tool's samples (sidsamples::pattern) instead
  bool isDefault() const { return levels == 3 && subblockSize == 64 && layout == 2 && order == 1 && !ramp; }
  // What the file name adds for a format other than the default.
  std::string suffix() const {
    if (isDefault()) return "";
    return "-l" + std::to_string(levels) + "-s" + std::to_string(subblockSize) + "-L" + std::to_string(layout) + "-o" +
           std::to_string(order) + (ramp ? "-ramp" : "");
  }
};

inline std::string benchDir() {
  const char *dir = std::getenv("MG3_BENCH_DIR");
  std::string path = dir ? dir : "/tmp/mg3_bench";
  mkdir(path.c_str(), 0755);
  return path;
}

inline bool exists(const std::string &path) {
  struct stat s;
  return stat(path.c_str(), &s) == 0 && s.st_size > 0;
}

// Smooth structure with texture, as in aerial imagery, different in each band.
inline mg3test::Plane pixels(uint16_t band, int32_t side = kSide) {
  std::mt19937 rng(42 + band);
  std::normal_distribution<double> noise(0.0, 6.0);
  mg3test::Plane p(side, side);
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) {
      const double v = 128 + 70 * std::sin((x + 40 * band) / 90.0) * std::cos(y / 130.0) +
                       30 * std::sin((x + y) / (25.0 + 5 * band)) + noise(rng);
      p.at(x, y) = int32_t(std::lround(std::min(255.0, std::max(0.0, v))));
    }
  return p;
}

// The .sid file of the image (and its .ppm or .pgm), made when missing; its path.
inline std::string imageFile(bool rgb, int32_t side = kSide, const Format &format = Format()) {
  const std::string base = benchDir() + (rgb ? "/rgb" : "/grey") + std::to_string(side) + format.suffix();
  const std::string sid = base + ".sid", raster = base + (rgb ? ".ppm" : ".pgm");
  if (exists(sid) && exists(raster)) return sid;
  mg3test::LosslessImage image;
  image.header.width = image.header.height = side;
  image.header.levels = format.levels;
  image.header.subblockSize = format.subblockSize;
  image.header.colorSpace = rgb ? 10 : 1;
  image.header.transform = rgb ? 10 : 1;
  image.planeset.order = format.order;
  image.planeset.layout = format.layout;
  for (uint16_t b = 0; b < (rgb ? 3 : 1); ++b) {
    image.pixels.push_back(format.ramp ? mg3test::Plane(side, side) : pixels(b, side));
    if (format.ramp) image.pixels.back().values = sidsamples::pattern(uint32_t(side), uint32_t(side), b, 255);
  }
  const mg3test::Bytes file = mg3test::writeLosslessFile(image);
  std::ofstream(sid, std::ios::binary).write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));
  std::ofstream out(raster, std::ios::binary);
  out << (rgb ? "P6\n" : "P5\n") << side << " " << side << "\n255\n";
  std::vector<char> row(size_t(side) * image.pixels.size());
  for (int32_t y = 0; y < side; ++y) {
    for (int32_t x = 0; x < side; ++x)
      for (size_t b = 0; b < image.pixels.size(); ++b)
        row[size_t(x) * image.pixels.size() + b] = char(image.pixels[b].at(x, y));
    out.write(row.data(), std::streamsize(row.size()));
  }
  return sid;
}

}  // namespace mg3bench
