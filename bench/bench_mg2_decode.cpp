// Decodes a 4096 x 4096 RGB MG2 image of about 1 bit per pixel, whole, at level 0 and at level 2,
// through MG2ImageReader over a file stream as the MrSID adapter opens it (memory usage 1, stream usage
// 3, 64-row strips). Reports output megapixels per second and the peak heap the decode takes beyond
// its output buffer. With MG2_BENCH_DIR set, the image is also left there as bench.ppm beside
// bench.sid, for mg2_vs_openjpeg.sh to code the same pixels with OpenJPEG. And a grey image two
// columns wide whose height field claims 1,048,578 rows (a damaged height: 16,385 strips of almost no
// work), decoded whole on 1 and on 8 decoding threads.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "HeapCount.h"
#include "MG2TestWriter.h"
#include "MrSIDSamples.h"
#include "QVIOStreamUtils.h"
#include "QVIPixel.h"
#include "QVIRasterBuffer.h"
#include "QVIScene.h"
#include "QVWorkerPool.h"
#include "TempFolder.h"
#include "mg2/MG2ImageReader.h"

namespace {

using namespace Quovane;

constexpr uint32_t kSide = 4096;

// Smooth shading, value noise at three scales and a few hard-edged shapes: content that codes at
// about 1 bit per pixel with q0 below.
double lattice(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return double(h & 0xFFFF) / 65535.0 - 0.5;
}

double noise(double x, double y, uint32_t seed) {
  const uint32_t xi = uint32_t(x), yi = uint32_t(y);
  const double fx = x - xi, fy = y - yi;
  const double top = lattice(xi, yi, seed) * (1 - fx) + lattice(xi + 1, yi, seed) * fx;
  const double bottom = lattice(xi, yi + 1, seed) * (1 - fx) + lattice(xi + 1, yi + 1, seed) * fx;
  return top * (1 - fy) + bottom * fy;
}

MG2Test::MG2SourceImage benchImage() {
  MG2Test::MG2SourceImage image{kSide, kSide, std::vector<std::vector<double>>(3), 255.0};
  for (auto &plane : image.planes) plane.resize(size_t(kSide) * kSide);
  for (uint32_t y = 0; y < kSide; ++y) {
    for (uint32_t x = 0; x < kSide; ++x) {
      const double shade = 40 * std::sin(x / 310.0) * std::cos(y / 270.0);
      const double texture =
          70 * noise(x / 61.0, y / 61.0, 1) + 35 * noise(x / 13.0, y / 13.0, 2) + 14 * noise(x / 3.0, y / 3.0, 3);
      const bool disc = std::hypot(double(x % 1024) - 512, double(y % 1024) - 512) < 300;
      const bool bar = (x / 128 + y / 256) % 5 == 0;
      const double base = 120 + shade + texture + (disc ? 45 : 0) - (bar ? 35 : 0);
      const double values[3] = {base + 20 * noise(x / 200.0, y / 200.0, 4), base * 0.9 + 10,
                                base * 0.7 + 25 * noise(x / 37.0, y / 37.0, 5)};
      for (int b = 0; b < 3; ++b)
        image.planes[b][size_t(y) * kSide + x] = std::round(std::fmin(255, std::fmax(0, values[b])));
    }
  }
  return image;
}

void writePpm(const std::string &path, const MG2Test::MG2SourceImage &image) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << image.width << " " << image.height << "\n255\n";
  std::vector<char> row(size_t(image.width) * 3);
  for (uint32_t y = 0; y < image.height; ++y) {
    for (uint32_t x = 0; x < image.width; ++x)
      for (int b = 0; b < 3; ++b) row[size_t(x) * 3 + b] = char(uint8_t(image.planes[b][size_t(y) * image.width + x]));
    out.write(row.data(), std::streamsize(row.size()));
  }
}

struct BenchFile {
  BenchFile() {
    const char *dir = std::getenv("MG2_BENCH_DIR");
    folder = dir ? std::string(dir) : temp.path();
    path = folder + "/bench.sid";
    const char *q0 = std::getenv("MG2_BENCH_Q0");
    MG2Test::MG2EncodeOptions options;
    options.levels = 5;
    options.q0 = q0 ? float(std::atof(q0)) : 1.0f;
    options.layout.blockWidth = 256;
    options.layout.blockHeight = 256;
    options.layout.codeBlockWidth = 64;
    options.layout.codeBlockHeight = 64;
    options.layout.metadata = MG2Test::mg2Metadata(true);
    const MG2Test::MG2SourceImage image = benchImage();
    const std::vector<uint8_t> bytes = MG2Test::writeMG2Image(image, options);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    size = bytes.size();
    if (dir) writePpm(folder + "/bench.ppm", image);
  }
  TempFolder temp;
  std::string folder, path;
  size_t size = 0;
};

const BenchFile &benchFile() {
  static const BenchFile file;
  return file;
}

void BM_MG2Decode(benchmark::State &state) {
  const BenchFile &file = benchFile();
  const int32_t level = int32_t(state.range(0));
  const uint32_t side = kSide >> level;
  const QVIPixel pixel(QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_UINT8);
  QVIRasterBuffer buffer(pixel, side, side, nullptr);
  int64_t peak = 0;
  for (auto _ : state) {
    const int64_t before = heapcount::startPeak();
    MG2ImageReader *reader = MG2ImageReader::create();
    const QVStatusCode opened = reader->initialize(QVIOStreamUtils::openForRead(file.path.c_str()), nullptr, 1, 3);
    reader->setOwnsStream(true);
    const QVStatusCode status = opened != QV_STATUS_SUCCESS
                                    ? opened
                                    : reader->readScene(QVIScene(0, 0, side, side, 1.0 / double(1u << level)), buffer);
    reader->release();
    if (status != QV_STATUS_SUCCESS) state.SkipWithError("decode failed");
    peak = std::max(peak, heapcount::peakSince(before));
    benchmark::DoNotOptimize(buffer.getWindowBandData(0));
  }
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["MPix/s"] =
      benchmark::Counter(double(side) * side * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["decode_heap_MiB"] = double(peak) / (1 << 20);
  state.counters["output_MiB"] = double(side) * side * 3 / (1 << 20);
  state.counters["max_rss_MiB"] = double(usage.ru_maxrss) / 1024;
  state.counters["file_bpp"] = double(file.size) * 8 / (double(kSide) * kSide);
}

// A 2 x 2 grey image of one level whose height field says 0x00100002.
std::string tallNarrowFile() {
  static TempFolder folder;
  static const std::string path = folder.path() + "/tall.sid";
  static const bool written = [] {
    std::vector<uint8_t> bytes = sidsamples::writeMG2Sample({2, 2, 1, 1, 0});
    // The height field, big-endian after the magic, version bytes, band count, levels and width.
    bytes[20] = 0x10;
    return sidsamples::writeFile(path, bytes);
  }();
  return written ? path : std::string();
}

void BM_MG2TallNarrow(benchmark::State &state) {
  QVWorkerPool pool(uint32_t(state.range(0)));
  QVWorkerPool::Scope scope(pool);
  const std::string path = tallNarrowFile();
  MG2ImageReader *reader = MG2ImageReader::create();
  if (path.empty() ||
      reader->initialize(QVIOStreamUtils::openForRead(path.c_str()), nullptr, 1, 3) != QV_STATUS_SUCCESS) {
    reader->release();
    return state.SkipWithError("the image does not open");
  }
  reader->setOwnsStream(true);
  const int32_t width = reader->getWidth(), height = reader->getHeight();
  QVIRasterBuffer buffer(*reader->getPixelProps(), uint32_t(width), uint32_t(height), nullptr);
  for (auto _ : state) {
    if (reader->readScene(QVIScene(0, 0, width, height, 1.0), buffer) != QV_STATUS_SUCCESS)
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(buffer.getWindowBandData(0));
  }
  reader->release();
  state.counters["threads"] = double(pool.getThreadCount());
  state.counters["groups handed out"] = double(pool.getGroupsHandedOut());
}

BENCHMARK(BM_MG2Decode)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MG2TallNarrow)->ArgName("threads")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
