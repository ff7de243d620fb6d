// Decodes whole 4096 x 4096 lossless MG3 images, 8-bit RGB (colour transform code 10) and 8-bit grey,
// 3 levels, subblock size 64, MQ-coded planes, from a file through the single-image reader, at
// magnification 1 and 1/4, and the RGB image read strip by strip as the host road reads a wider image.
// Reports megapixels per second and the decode's peak heap use beside its output buffer. The images and
// their pixels (PPM/PGM) are written once into $MG3_BENCH_DIR (default /tmp/mg3_bench) and reused. And a
// region 2 or 64 columns wide of every row of a 100,000 x 100,000 grey image (five levels) whose
// subblocks are all empty, on 1 and on 8 decoding threads: strips of almost no work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>
#include <string>

#include "HeapCount.h"
#include "MG3BenchImage.h"
#include "QVFilePath.h"
#include "QVIRasterBuffer.h"
#include "QVIRef.h"
#include "QVIScene.h"
#include "QVWorkerPool.h"
#include "MG3ImageWriter.h"
#include "mg3/MG3SingleImageReader.h"

using namespace Quovane;
using namespace mg3bench;

namespace {

// The benchmark image through the single-image reader; none (the benchmark skipped) when it does not open.
QVIRef<MG3SingleImageReader> openImage(benchmark::State &state, bool rgb) {
  const std::string sid = imageFile(rgb);
  QVIRef<MG3SingleImageReader> reader;
  reader.adopt(MG3SingleImageReader::create());
  if (reader->initializeFromFile(QVFilePath(sid.c_str()), 0, false, 1, 3) == QV_STATUS_SUCCESS) return reader;
  state.SkipWithError("the image does not open");
  return {};
}

void decode(benchmark::State &state, bool rgb, int level) {
  const QVIRef<MG3SingleImageReader> reader = openImage(state, rgb);
  if (!reader) return;
  const int32_t side = kSide >> level;
  const QVIScene scene(0, 0, side, side, std::ldexp(1.0, -level));
  QVIRasterBuffer buffer(*reader->getPixelProps(), uint32_t(side), uint32_t(side), nullptr);
  int64_t peak = 0;
  for (auto _ : state) {
    const int64_t before = heapcount::startPeak();
    if (reader->readScene(scene, buffer) != QV_STATUS_SUCCESS) state.SkipWithError("the scene does not decode");
    peak = std::max(peak, heapcount::peakSince(before));
    benchmark::ClobberMemory();
  }
  const uint16_t bands = reader->getPixelProps()->getNumBands();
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

// The whole RGB image read as consecutive scenes of `rows` rows over all its columns through one reader,
// as the host road reads an image whose rows are wider: its strips of 0xC800000 bytes of 4-byte pixels
// are 5242 rows at 10,000 columns and 1310 at 40,000. Besides the rate: the subblocks decoded per read,
// and the heap the reader still holds once a read is over.
void decodeInStrips(benchmark::State &state, int32_t rows) {
  const QVIRef<MG3SingleImageReader> reader = openImage(state, true);
  if (!reader) return;
  const int64_t opened = heapcount::live.load();
  int64_t peak = 0;
  for (auto _ : state) {
    const int64_t before = heapcount::startPeak();
    for (int32_t y = 0; y < kSide; y += rows) {
      const int32_t height = std::min(rows, kSide - y);
      QVIRasterBuffer buffer(*reader->getPixelProps(), uint32_t(kSide), uint32_t(height), nullptr);
      if (reader->readScene(QVIScene(0, y, kSide, height, 1.0), buffer) != QV_STATUS_SUCCESS)
        return state.SkipWithError("a strip does not decode");
      benchmark::ClobberMemory();
    }
    peak = std::max(peak, heapcount::peakSince(before));
  }
  const uint64_t subblocks = reader->getDecoderTool()->getDecodeBase()->getSubblocksDecoded();
  state.counters["held MiB"] = double(heapcount::live.load() - opened) / (1 << 20);
  state.counters["MPix/s"] =
      benchmark::Counter(double(kSide) * kSide * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
  state.counters["peak MiB"] = double(peak) / (1 << 20);
  state.counters["subblocks/read"] = double(subblocks) / double(state.iterations());
}

void BM_TallNarrowRegion(benchmark::State &state) {
  QVWorkerPool pool(uint32_t(state.range(0)));
  QVWorkerPool::Scope scope(pool);
  const std::string path = benchDir() + "/blank100000.sid";
  if (!exists(path)) {
    mg3test::ImageHeader header;
    header.width = header.height = 100000;
    header.levels = 5;
    header.subblockSize = 64;
    const std::vector<uint8_t> bytes = mg3test::writeBlankMG3File(header);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
  }
  QVIRef<MG3SingleImageReader> reader;
  reader.adopt(MG3SingleImageReader::create());
  if (reader->initializeFromFile(QVFilePath(path.c_str()), 0, false, 1, 3) != QV_STATUS_SUCCESS)
    return state.SkipWithError("the image does not open");
  const int32_t columns = int32_t(state.range(1)), rows = int32_t(reader->getHeight());
  QVIRasterBuffer buffer(*reader->getPixelProps(), uint32_t(columns), uint32_t(rows), nullptr);
  for (auto _ : state) {
    if (reader->readScene(QVIScene(0, 0, columns, rows, 1.0), buffer) != QV_STATUS_SUCCESS)
      return state.SkipWithError("the scene does not decode");
    benchmark::ClobberMemory();
  }
  state.counters["groups handed out"] = double(pool.getGroupsHandedOut());
}

void BM_RGB_Full(benchmark::State &state) { decode(state, true, 0); }
void BM_RGB_Quarter(benchmark::State &state) { decode(state, true, 2); }
void BM_Grey_Full(benchmark::State &state) { decode(state, false, 0); }
void BM_Grey_Quarter(benchmark::State &state) { decode(state, false, 2); }
void BM_RGB_Strips(benchmark::State &state) { decodeInStrips(state, int32_t(state.range(0))); }

}  // namespace

BENCHMARK(BM_RGB_Full)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_RGB_Quarter)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Grey_Full)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_Grey_Quarter)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_TallNarrowRegion)
    ->ArgNames({"threads", "columns"})
    ->ArgsProduct({{1, 8}, {2, 64}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RGB_Strips)->Arg(4096)->Arg(1310)->Arg(524)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

BENCHMARK_MAIN();
