// What building an MG3 image's plane store costs on its own: the one scan of the planeset that every first
// read of an image pays, a window read of one pixel too. Images of 2048, 4096 and 8192 squared in the form
// of the host tool's samples (interleaved planesets subband by subband, 6 levels, 16 x 16 subblocks, a
// million plane descriptors at 8192), read from the file as the decoder reads them; the rate is of the
// planeset's bytes, to set beside reading them once (BM_ReadOnce).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "MG3BenchImage.h"
#include "QVIOFileStream.h"
#include "mg3/container/MG3FileSimpleContainer.h"
#include "mg3/container/MG3FileSimpleImageSource.h"
#include "mg3/decode/MG3FileSimplePlaneSource.h"

using namespace Quovane;

namespace {

std::string sampleForm(int32_t side) {
  mg3bench::Format format;
  format.levels = 6;
  format.subblockSize = 16;
  format.layout = 0;
  format.order = 5;
  format.ramp = true;
  return mg3bench::imageFile(false, side, format);
}

void BM_Scan(benchmark::State &state) {
  const std::string path = sampleForm(int32_t(state.range(0)));
  QVIOFileStream stream;
  if (stream.initialize(path.c_str(), "rb") != QV_STATUS_SUCCESS) return state.SkipWithError("cannot open");
  MG3FileSimpleContainer container(&stream, true);
  if (container.open() != QV_STATUS_SUCCESS) return state.SkipWithError("not an MG3 file");
  MG3FileSimpleImageSource source(&container, 0);
  if (source.initialize() != QV_STATUS_SUCCESS) return state.SkipWithError("no image");
  int64_t bytes = 0;
  for (auto _ : state) {
    MG3FileSimplePlaneSource planes(&source, MG3_MEMORY_MODEL_FULL);
    if (planes.initialize() != QV_STATUS_SUCCESS) return state.SkipWithError("scan failed");
    bytes += planes.getPlanesetPacket()->getDataSize();
  }
  state.SetBytesProcessed(bytes);
}

// One pass of 256 KiB reads over the same file, as the scan reads it.
void BM_ReadOnce(benchmark::State &state) {
  const std::string path = sampleForm(int32_t(state.range(0)));
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return state.SkipWithError("cannot open");
  std::vector<uint8_t> buffer(1 << 18);
  int64_t bytes = 0;
  for (auto _ : state) {
    ssize_t got;
    for (off_t at = 0; (got = pread(fd, buffer.data(), buffer.size(), at)) > 0; at += got) bytes += got;
    benchmark::DoNotOptimize(buffer.data());
  }
  close(fd);
  state.SetBytesProcessed(bytes);
}

}  // namespace

BENCHMARK(BM_Scan)->Arg(2048)->Arg(4096)->Arg(8192)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadOnce)->Arg(2048)->Arg(4096)->Arg(8192)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
