// The host road of sidcodec beside the kit's own decode of the same file: the 4096 x 4096 lossless RGB
// MG3 image of MG3BenchImage.h, read whole and sub-sampled to 1024 x 1024.
// - Host: sidcodec.so loaded as the host loads it; each iteration opens the file and delivers every row
//   of frame 0 through the row iterator, as `velim read` does (without writing a PNM file).
// - Kit: each iteration opens the file with the kit's MrSID reader, the object the adapter holds, and
//   reads the same scene into a raster buffer.
// Reports megapixels per second and the peak heap use of an iteration; the adapter's cost is the ratio
// of the two times (sid_host_road.sh prints it from the fastest of several repetitions).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "HeapCount.h"
#include "LoadedPlugin.h"
#include "MG3BenchImage.h"
#include "MrSIDImageReader.h"
#include "QVFilePath.h"
#include "QVIRasterBuffer.h"
#include "QVIRef.h"
#include "QVIScene.h"
#include "RowReader.h"
#include "velimcore/velimcore.h"

using namespace Quovane;

namespace {

constexpr int kSubSampledSide = 1024;
// Rows kept by the checking read, to compare with the source.
constexpr int kCheckedRowStep = 509;

// Takes the rows as the host would, keeping every kCheckedRowStep-th one when asked.
class CheckingSink : public RowSink {
 public:
  bool begin(int rows, int columns, PixelLayout layout) override {
    rows_ = rows;
    columns_ = columns;
    rowBytes_ = size_t(columns) * size_t(bytesPerPixel(layout));
    row_ = 0;
    kept_.clear();
    return true;
  }
  bool row(const unsigned char *pixels) override {
    if (keep_ && row_ % kCheckedRowStep == 0) kept_.emplace_back(pixels, pixels + rowBytes_);
    ++row_;
    return true;
  }
  bool keep_ = false;
  int rows_ = 0, columns_ = 0, row_ = 0;
  size_t rowBytes_ = 0;
  std::vector<std::vector<unsigned char>> kept_;
};

void countRate(benchmark::State &state, int side, int64_t peak) {
  state.counters["MPix/s"] =
      benchmark::Counter(double(side) * side * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
  state.counters["peak MiB"] = double(peak) / (1 << 20);
}

// Opens the file and delivers frame 0's rows into the sink, as `velim read` does.
bool deliver(Velim::ImageFormatCodec &codec, const Velim::FileSpecifier &file, const RowRequest &request,
             RowSink &sink) {
  std::unique_ptr<Velim::ReadImageFileInterface> readFile(codec.openReadFile(file, nullptr));
  std::unique_ptr<Velim::ReadImageFileFrameInterface> frame(readFile ? readFile->openFrame(0) : nullptr);
  std::string error;
  return frame && readRows(*frame, request, sink, error);
}

// At full size the rows must be the source's pixels: R, G, B and 255.
void checkFullRows(benchmark::State &state, Velim::ImageFormatCodec &codec, const Velim::FileSpecifier &file,
                   CheckingSink &sink) {
  sink.keep_ = true;
  if (!deliver(codec, file, RowRequest(), sink) || sink.rows_ != mg3bench::kSide || sink.columns_ != mg3bench::kSide)
    return state.SkipWithError("the rows are not delivered whole");
  for (uint16_t band = 0; band < 3; ++band) {
    const mg3test::Plane source = mg3bench::pixels(band);
    for (size_t k = 0; k < sink.kept_.size(); ++k)
      for (int x = 0; x < mg3bench::kSide; ++x)
        if (sink.kept_[k][size_t(x) * 4 + band] != source.at(x, int32_t(k) * kCheckedRowStep) ||
            sink.kept_[k][size_t(x) * 4 + 3] != 255)
          return state.SkipWithError("delivered pixels differ from the source");
  }
}

void hostRoad(benchmark::State &state, bool subSampled) {
  const std::string sid = mg3bench::imageFile(true);
  std::string error;
  std::unique_ptr<LoadedPlugin> plugin = LoadedPlugin::load(SID_PLUGIN, error);
  if (!plugin || !plugin->codec()) return state.SkipWithError(("sidcodec.so does not load: " + error).c_str());
  const Velim::FileSpecifier file = Velim::FileSpecifier::fromUtf8(sid);
  RowRequest request;
  request.subsample = subSampled;
  request.rows = request.columns = kSubSampledSide;
  CheckingSink sink;
  int64_t peak = 0;
  for (auto _ : state) {
    const int64_t before = heapcount::startPeak();
    if (!deliver(*plugin->codec(), file, request, sink)) return state.SkipWithError("the rows are not delivered");
    peak = std::max(peak, heapcount::peakSince(before));
  }
  const int side = subSampled ? kSubSampledSide : mg3bench::kSide;
  if (sink.rows_ != side || sink.columns_ != side) return state.SkipWithError("the rows have another size");
  countRate(state, side, peak);
  if (!subSampled) checkFullRows(state, *plugin->codec(), file, sink);
}

void kitRoad(benchmark::State &state, bool subSampled) {
  const std::string sid = mg3bench::imageFile(true);
  const int level = subSampled ? 2 : 0;
  const int side = mg3bench::kSide >> level;
  const QVIScene scene(0, 0, side, side, std::ldexp(1.0, -level));
  int64_t peak = 0;
  for (auto _ : state) {
    const int64_t before = heapcount::startPeak();
    QVIRef<MrSIDImageReader> reader;
    reader.adopt(MrSIDImageReader::create());
    if (reader->initialize(QVFilePath(sid.c_str()), false, 1, 3) != QV_STATUS_SUCCESS)
      return state.SkipWithError("the image does not open");
    QVIRasterBuffer buffer(*reader->getPixelProps(), uint32_t(side), uint32_t(side), nullptr);
    if (reader->readScene(scene, buffer) != QV_STATUS_SUCCESS) return state.SkipWithError("the scene does not decode");
    benchmark::DoNotOptimize(buffer.getWindowSamplePtr(0, 0, 0));
    peak = std::max(peak, heapcount::peakSince(before));
  }
  countRate(state, side, peak);
}

void BM_Host_RGB_Full(benchmark::State &state) { hostRoad(state, false); }
void BM_Kit_RGB_Full(benchmark::State &state) { kitRoad(state, false); }
void BM_Host_RGB_SubSampled1024(benchmark::State &state) { hostRoad(state, true); }
void BM_Kit_RGB_Quarter(benchmark::State &state) { kitRoad(state, true); }

// With repetitions, the fastest of them: the run least disturbed by other load on the machine.
double fastest(const std::vector<double> &times) { return *std::min_element(times.begin(), times.end()); }

void timed(benchmark::internal::Benchmark *registered, double minTime) {
  registered->Unit(benchmark::kMillisecond)->MinTime(minTime)->UseRealTime()->ComputeStatistics("min", fastest);
}
void wholeImage(benchmark::internal::Benchmark *registered) { timed(registered, 5.0); }
void reducedImage(benchmark::internal::Benchmark *registered) { timed(registered, 3.0); }

}  // namespace

BENCHMARK(BM_Host_RGB_Full)->Apply(wholeImage);
BENCHMARK(BM_Kit_RGB_Full)->Apply(wholeImage);
BENCHMARK(BM_Host_RGB_SubSampled1024)->Apply(reducedImage);
BENCHMARK(BM_Kit_RGB_Quarter)->Apply(reducedImage);

BENCHMARK_MAIN();
