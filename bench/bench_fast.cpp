// Reads a 7000 x 7000 FAST band row by row through fastcodec.so, beside a plain sequential read of the
// same band file in rows of the same length.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

#include "FastProductWriter.h"
#include "PluginLibrary.h"
#include "TempFolder.h"
#include "velimcore/ImageFormatCodec.h"
#include "velimcore/ReadImageFileFrameInterface.h"
#include "velimcore/ReadImageFileInterface.h"
#include "velimcore/RowBuffer.h"
#include "velimcore/RowIteratorInterface.h"

namespace {

// One product, built on first use and shared, serves both benchmarks: the plain one reads its
// first band file directly, the plugin one opens its header and takes the rows from the codec.
// Both fetch it before their timing loop, so writing it is not timed, while opening is repeated in
// each iteration. One byte per pixel gives 7000 x 7000 = 49,000,000 bytes per iteration on either
// side.
constexpr int kSide = 7000;

struct BenchProduct {
  BenchProduct() {
    fasttest::FastProduct product;
    product.folder = folder.path();
    product.bands = "1";
    product.pixelsPerLine = kSide;
    product.linesPerBand = kSide;
    written = fasttest::writeFastProduct(product);
  }
  // As a member, the folder exists before the constructor body asks for its path, and it lasts as
  // long as the file paths kept in written.
  TempFolder folder;
  fasttest::WrittenFast written;
};

const BenchProduct &benchProduct() {
  static const BenchProduct product;
  return product;
}

void BM_PlainSequentialRead(benchmark::State &state) {
  const std::string &path = benchProduct().written.bandFiles[0];
  std::vector<unsigned char> row(kSide);
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_RDONLY);
    for (int r = 0; r < kSide; ++r) {
      // A failed open shows up here too: read on descriptor -1 returns -1, which is not 7000.
      if (read(fd, row.data(), row.size()) != kSide) state.SkipWithError("short read");
    }
    close(fd);
    benchmark::DoNotOptimize(row.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide);
}

void BM_PluginRows(benchmark::State &state) {
  // Declared ahead of codec, so that on return the codec is destroyed while the library object
  // still exists.
  PluginLibrary plugin(deliverableFolder() + "/fastcodec.so");
  const auto entry = reinterpret_cast<Velim::ImageFormatCodec *(*)()>(plugin.symbol("External_Codec_EntryPoint"));
  std::unique_ptr<Velim::ImageFormatCodec> codec(entry ? entry() : nullptr);
  if (!codec) {
    state.SkipWithError("fastcodec.so did not load");
    return;
  }
  const auto header = Velim::FileSpecifier::fromUtf8(benchProduct().written.header);
  for (auto _ : state) {
    std::unique_ptr<Velim::ReadImageFileInterface> file(codec->openReadFile(header, nullptr));
    std::unique_ptr<Velim::ReadImageFileFrameInterface> frame(file ? file->openFrame(0) : nullptr);
    std::unique_ptr<Velim::RowIteratorInterface> rows(frame ? frame->createRowIterator() : nullptr);
    if (!rows) {
      state.SkipWithError("the product did not open");
      break;
    }
    Velim::RowBuffer row(rows->bytesPerRow());
    rows->beginRows();
    for (int r = rows->numRows(); r > 0; --r) {
      rows->readRow(row);
      rows->nextRow();
    }
    rows->endRows();
    benchmark::DoNotOptimize(row.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide);
}

// No minimum time is set, so the benchmark library's default decides how long each one runs.
BENCHMARK(BM_PlainSequentialRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PluginRows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
