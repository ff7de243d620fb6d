// Reading a 7000 x 7000 RGB DOQ row by row through doqcodec.so, as the host does, beside a plain
// sequential read of the same file in rows of the same length.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DoqFileWriter.h"
#include "velimcore/FileSpecifier.h"
#include "velimcore/ImageFormatCodec.h"
#include "velimcore/ReadImageFileFrameInterface.h"
#include "velimcore/ReadImageFileInterface.h"
#include "velimcore/RowBuffer.h"
#include "velimcore/RowIteratorInterface.h"

namespace {

// Both benchmarks get the file from imagePath(), whose first call writes it ahead of the timing
// loop, so making the image is not measured. The plugin benchmark loads the codec once, then goes
// from file to frame to row iterator anew in each iteration, so opening counts towards its time as
// it does for the plain read. Both report the same byte count per iteration, which makes their
// rates comparable.
constexpr int kSize = 7000;

// VELIM_BIN_DIR wins; otherwise the folder is derived from the running program's path, so
// /a/bench/prog gives /a/bench/../bin. readlink adds no terminating zero, hence the string is
// built from the length it returns.
std::string binFolder() {
  if (const char *bin = std::getenv("VELIM_BIN_DIR")) return bin;
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
  return path.substr(0, path.rfind('/')) + "/../bin";
}

// The image file, written once per run and removed at exit.
const std::string &imagePath() {
  static const std::string path = [] {
    const std::string p = "/tmp/velim_bench_doq_" + std::to_string(getpid()) + ".doq";
    const doqtest::DoqFileWriter w = doqtest::DoqFileWriter::full(kSize, kSize, doqtest::PixelKind::Rgb);
    if (!w.write(p, doqtest::patternPixels(kSize, kSize, doqtest::PixelKind::Rgb))) std::abort();
    std::atexit([] { std::remove(imagePath().c_str()); });
    return p;
  }();
  return path;
}

void PlainSequentialRead(benchmark::State &state) {
  const std::string &path = imagePath();
  std::vector<unsigned char> row(3 * kSize);
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) {
      state.SkipWithError("cannot open the image");
      return;
    }
    // Reading starts at byte 0, so these rows need not line up with image rows; what matches is
    // the volume, 7000 reads of up to 21,000 bytes.
    for (int r = 0; r < kSize; ++r) {
      if (read(fd, row.data(), row.size()) <= 0) break;
      benchmark::DoNotOptimize(row.data());
    }
    close(fd);
  }
  state.SetBytesProcessed(state.iterations() * 3LL * kSize * kSize);
}

void PluginRowRead(benchmark::State &state) {
  const std::string &path = imagePath();
  void *module = dlopen((binFolder() + "/doqcodec.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  auto entry =
      module ? reinterpret_cast<Velim::ImageFormatCodec *(*)()>(dlsym(module, "External_Codec_EntryPoint")) : nullptr;
  std::unique_ptr<Velim::ImageFormatCodec> codec(entry ? entry() : nullptr);
  if (!codec) {
    state.SkipWithError("doqcodec.so did not load");
    return;
  }
  for (auto _ : state) {
    // A null at one step makes the next pointer null as well, so testing rows covers all three.
    std::unique_ptr<Velim::ReadImageFileInterface> file(codec->openReadFile(Velim::FileSpecifier::fromUtf8(path)));
    std::unique_ptr<Velim::ReadImageFileFrameInterface> frame(file ? file->openFrame(0) : nullptr);
    std::unique_ptr<Velim::RowIteratorInterface> rows(frame ? frame->createRowIterator() : nullptr);
    if (!rows) {
      // Leaves by break, not return, so that the codec and the module are still released below.
      state.SkipWithError("the image did not open");
      break;
    }
    Velim::RowBuffer row(rows->bytesPerRow());
    rows->beginRows();
    for (int r = rows->numRows(); r > 0; --r) {
      rows->readRow(row);
      benchmark::DoNotOptimize(row.data());
      rows->nextRow();
    }
    rows->endRows();
  }
  state.SetBytesProcessed(state.iterations() * 3LL * kSize * kSize);
  // The codec's code lives in the module, so it has to be destroyed before dlclose can unmap it.
  codec.reset();
  dlclose(module);
}

BENCHMARK(PlainSequentialRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PluginRowRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
