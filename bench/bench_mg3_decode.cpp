// Decodes whole 4096 x 4096 lossless MG3 images, 8-bit RGB (colour transform code 10) and 8-bit grey,
// 3 levels, subblock size 64, MQ-coded planes, from a file through the single-image reader, at
// magnification 1 and 1/4. Reports megapixels per second and the decode's peak heap use beside its
// output buffer. The images and their pixels (PPM/PGM, for the OpenJPEG comparison in
// compare_openjpeg.sh) are written once into $MG3_BENCH_DIR (default /tmp/mg3_bench) and reused.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "MG3LosslessImage.h"
#include "QVFilePath.h"
#include "QVIRasterBuffer.h"
#include "QVIScene.h"
#include "mg3/MG3SingleImageReader.h"

using namespace Quovane;

// Heap accounting for the peak-memory figure: every allocation of the program passes here.
namespace {
std::atomic<int64_t> g_live{0}, g_peak{0};
}  // namespace

void *operator new(size_t size) {
  void *p = std::malloc(size + 16);
  if (!p) throw std::bad_alloc();
  *static_cast<size_t *>(p) = size;
  const int64_t live = g_live += int64_t(size);
  int64_t peak = g_peak.load();
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
  return static_cast<char *>(p) + 16;
}
void *operator new(size_t size, const std::nothrow_t &) noexcept {
  try {
    return operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void *operator new[](size_t size) { return operator new(size); }
void *operator new[](size_t size, const std::nothrow_t &) noexcept { return operator new(size, std::nothrow); }
void operator delete(void *p) noexcept {
  if (!p) return;
  char *block = static_cast<char *>(p) - 16;
  g_live -= int64_t(*reinterpret_cast<size_t *>(block));
  std::free(block);
}
void operator delete[](void *p) noexcept { operator delete(p); }
void operator delete(void *p, size_t) noexcept { operator delete(p); }
void operator delete[](void *p, size_t) noexcept { operator delete(p); }

namespace {

constexpr int32_t kSide = 4096;

std::string benchDir() {
  const char *dir = std::getenv("MG3_BENCH_DIR");
  std::string path = dir ? dir : "/tmp/mg3_bench";
  mkdir(path.c_str(), 0755);
  return path;
}

bool exists(const std::string &path) {
  struct stat s;
  return stat(path.c_str(), &s) == 0 && s.st_size > 0;
}

// Smooth structure with texture, as in aerial imagery, different in each band.
mg3test::Plane pixels(uint16_t band) {
  std::mt19937 rng(42 + band);
  std::normal_distribution<double> noise(0.0, 6.0);
  mg3test::Plane p(kSide, kSide);
  for (int32_t y = 0; y < kSide; ++y)
    for (int32_t x = 0; x < kSide; ++x) {
      const double v = 128 + 70 * std::sin((x + 40 * band) / 90.0) * std::cos(y / 130.0) +
                       30 * std::sin((x + y) / (25.0 + 5 * band)) + noise(rng);
      p.at(x, y) = int32_t(std::lround(std::min(255.0, std::max(0.0, v))));
    }
  return p;
}

// The .sid file of the image (and its .ppm or .pgm), made when missing; its path.
std::string imageFile(bool rgb) {
  const std::string base = benchDir() + (rgb ? "/rgb4096" : "/grey4096");
  const std::string sid = base + ".sid", raster = base + (rgb ? ".ppm" : ".pgm");
  if (exists(sid) && exists(raster)) return sid;
  mg3test::LosslessImage image;
  image.header.width = image.header.height = kSide;
  image.header.levels = 3;
  image.header.subblockSize = 64;
  image.header.colorSpace = rgb ? 10 : 1;
  image.header.transform = rgb ? 10 : 1;
  image.planeset.order = 1;
  image.planeset.layout = 2;
  for (uint16_t b = 0; b < (rgb ? 3 : 1); ++b) image.pixels.push_back(pixels(b));
  const mg3test::Bytes file = mg3test::writeLosslessFile(image);
  std::ofstream(sid, std::ios::binary).write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));
  std::ofstream out(raster, std::ios::binary);
  out << (rgb ? "P6\n" : "P5\n") << kSide << " " << kSide << "\n255\n";
  std::vector<char> row(size_t(kSide) * image.pixels.size());
  for (int32_t y = 0; y < kSide; ++y) {
    for (int32_t x = 0; x < kSide; ++x)
      for (size_t b = 0; b < image.pixels.size(); ++b)
        row[size_t(x) * image.pixels.size() + b] = char(image.pixels[b].at(x, y));
    out.write(row.data(), std::streamsize(row.size()));
  }
  return sid;
}

void decode(benchmark::State &state, bool rgb, int level) {
  const std::string sid = imageFile(rgb);
  MG3SingleImageReader *reader = MG3SingleImageReader::create();
  if (reader->initializeFromFile(QVFilePath(sid.c_str()), 0, false, 1, 3) != QV_STATUS_SUCCESS) {
    state.SkipWithError("the image does not open");
    reader->release();
    return;
  }
  const int32_t side = kSide >> level;
  const QVIScene scene(0, 0, side, side, std::ldexp(1.0, -level));
  QVIRasterBuffer buffer(*reader->getPixelProps(), uint32_t(side), uint32_t(side), nullptr);
  int64_t peak = 0;
  for (auto _ : state) {
    const int64_t before = g_live.load();
    g_peak = before;
    if (reader->readScene(scene, buffer) != QV_STATUS_SUCCESS) state.SkipWithError("the scene does not decode");
    peak = std::max(peak, g_peak.load() - before);
    benchmark::ClobberMemory();
  }
  const uint16_t bands = reader->getPixelProps()->getNumBands();
  reader->release();
  // At full size the decode must give the source's pixels back.
  if (level == 0) {
    for (uint16_t b = 0; b < bands; ++b) {
      const mg3test::Plane source = pixels(b);
      for (int32_t y = 0; y < side; y += 97)
        for (int32_t x = 0; x < side; ++x)
          if (*static_cast<const uint8_t *>(buffer.getWindowSamplePtr(uint32_t(x), uint32_t(y), b)) != source.at(x, y))
            return state.SkipWithError("decoded pixels differ from the source");
    }
  }
  state.counters["MPix/s"] =
      benchmark::Counter(double(side) * side * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
  state.counters["peak MiB"] = double(peak) / (1 << 20);
  state.counters["output MiB"] = double(buffer.getWindowSize()) * bands / (1 << 20);
}

void BM_RGB_Full(benchmark::State &state) { decode(state, true, 0); }
void BM_RGB_Quarter(benchmark::State &state) { decode(state, true, 2); }
void BM_Grey_Full(benchmark::State &state) { decode(state, false, 0); }
void BM_Grey_Quarter(benchmark::State &state) { decode(state, false, 2); }

}  // namespace

BENCHMARK(BM_RGB_Full)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_RGB_Quarter)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Grey_Full)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_Grey_Quarter)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

BENCHMARK_MAIN();
