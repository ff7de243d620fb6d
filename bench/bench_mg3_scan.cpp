// What building an MG3 image's plane store costs on its own: the one scan of the planeset that every first
// read of an image pays, a window read of one pixel too. Images of 2048, 4096 and 8192 squared in the form
// of the host tool's samples (interleaved planesets subband by subband, 6 levels, 16 x 16 subblocks, a
// million plane descriptors at 8192), read from the file as the decoder reads them; the rate is of the
// planeset's bytes, to set beside reading them once (BM_ReadOnce).
// And what opening an MG3 file costs when 16 MiB of one packet spelling follow its Header packet
// (BM_OpenPackets): the container's open, timed, with its heap's peak, what that and the scan's heap
// alone come to per packet, the proxies kept and the packets counted without one. The spellings are the
// packets that hold nothing (which cost nothing per packet), empty packets of distinct keys (a proxy
// each) and Metadata packets of one byte each (used packets).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "HeapCount.h"
#include "MG3BenchImage.h"
#include "MG3LosslessImage.h"
#include "MG3TestWriter.h"
#include "MrSIDSamples.h"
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

// The spellings of BM_OpenPackets, by its argument: the packet at index i of the run.
struct Spelling {
  const char *name;
  mg3test::Bytes (*packet)(uint32_t i);
};
const Spelling kSpellings[] = {
    {"00 00 00 (zero triples)",
     [](uint32_t) {
       return mg3test::Bytes{0, 0, 0};
     }},
    {"03 00 00 (empty Index)",
     [](uint32_t) {
       return mg3test::Bytes{3, 0, 0};
     }},
    {"06 00 00 (empty Contents)",
     [](uint32_t) {
       return mg3test::Bytes{6, 0, 0};
     }},
    {"09 00 00 (no class)",
     [](uint32_t) {
       return mg3test::Bytes{9, 0, 0};
     }},
    {"02 00 00 (empty Metadata)",
     [](uint32_t) {
       return mg3test::Bytes{2, 0, 0};
     }},
    {"00 03 + 8 zero bytes", [](uint32_t) { return mg3test::Bytes{0, 3, 0, 0, 0, 0, 0, 0, 0, 0}; }},
    {"09 00 01 41 (a byte, no class)",
     [](uint32_t) {
       return mg3test::Bytes{9, 0, 1, 0x41};
     }},
    {"01 00 00 (empty Header)",
     [](uint32_t) {
       return mg3test::Bytes{1, 0, 0};
     }},
    {"04 00 00 (empty Planeset)",
     [](uint32_t) {
       return mg3test::Bytes{4, 0, 0};
     }},
    {"02 00 00 / 03 00 00 (in turn)",
     [](uint32_t i) {
       return i % 2 ? mg3test::Bytes{3, 0, 0} : mg3test::Bytes{2, 0, 0};
     }},
    // Empty Metadata packets, each of an image index of its own.
    {"02 04 C 00 (distinct keys)",
     [](uint32_t i) {
       return mg3test::Bytes{2, 4, uint8_t(i >> 24), uint8_t(i >> 16), uint8_t(i >> 8), uint8_t(i), 0};
     }},
    // Metadata items of one byte, each of an id of its own: used packets.
    {"02 24 B C 05 1 x (used)",
     [](uint32_t i) {
       return mg3test::Bytes{2, 0x24, uint8_t(i >> 8), uint8_t(i), 0, 0, 0, 0, 5, 0, 0, 0, 1, uint8_t(i)};
     }},
};

void BM_OpenPackets(benchmark::State &state) {
  const Spelling &spelling = kSpellings[state.range(0)];
  state.SetLabel(spelling.name);
  const std::string path = mg3bench::benchDir() + "/packets-" + std::to_string(state.range(0)) + ".sid";
  const mg3test::Bytes sample = mg3test::writeLosslessFile(sidsamples::mg3Sample(64, 48, 1, 8, 2));
  const std::vector<mg3test::Bytes> packets = mg3test::splitPackets(mg3test::Bytes(sample.begin() + 8, sample.end()));
  uint64_t count = 0;
  {
    std::ofstream out(path, std::ios::binary);
    const auto put = [&out](const mg3test::Bytes &b) { out.write(reinterpret_cast<const char *>(b.data()), b.size()); };
    put(mg3test::fileHeader());
    put(packets[0]);
    for (uint64_t bytes = 0; bytes < (uint64_t(16) << 20); ++count) {
      const mg3test::Bytes packet = spelling.packet(uint32_t(count));
      put(packet);
      bytes += packet.size();
    }
    for (size_t i = 1; i < packets.size(); ++i) put(packets[i]);
  }
  // The scan on its own: the database's heap.
  int64_t scanPeak = 0;
  uint64_t proxies = 0, unlisted = 0;
  {
    QVIOFileStream stream;
    if (stream.initialize(path.c_str(), "rb") != QV_STATUS_SUCCESS || stream.open() != QV_STATUS_SUCCESS)
      return state.SkipWithError("cannot open");
    const int64_t before = heapcount::startPeak();
    MG3PacketDB db;
    if (db.read(stream) != QV_STATUS_SUCCESS) return state.SkipWithError("scan failed");
    scanPeak = heapcount::peakSince(before);
    proxies = db.getProxies().count();
    unlisted = db.getUnlistedCount();
  }
  // The container's open, timed: the scan, the image list and the metadata items.
  int64_t peak = 0;
  for (auto _ : state) {
    QVIOFileStream stream;
    if (stream.initialize(path.c_str(), "rb") != QV_STATUS_SUCCESS) return state.SkipWithError("cannot open");
    const int64_t before = heapcount::startPeak();
    MG3FileSimpleContainer container(&stream, true);
    container.open();
    peak = std::max(peak, heapcount::peakSince(before));
  }
  unlink(path.c_str());
  state.counters["packets"] = double(count);
  state.counters["proxies"] = double(proxies);
  state.counters["unlisted"] = double(unlisted);
  state.counters["scan_heap_per_packet"] = double(scanPeak) / double(count);
  state.counters["open_heap_peak"] = double(peak);
  state.counters["open_heap_per_packet"] = double(peak) / double(count);
}

}  // namespace

BENCHMARK(BM_OpenPackets)->DenseRange(0, std::size(kSpellings) - 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Scan)->Arg(2048)->Arg(4096)->Arg(8192)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadOnce)->Arg(2048)->Arg(4096)->Arg(8192)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
