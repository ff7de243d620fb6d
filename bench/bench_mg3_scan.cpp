// What building an MG3 image's plane store costs on its own: the one scan of the planeset that every first
// read of an image pays, a window read of one pixel too. Images of 2048, 4096 and 8192 squared in the form
// of the host tool's samples (interleaved planesets subband by subband, 6 levels, 16 x 16 subblocks, a
// million plane descriptors at 8192), read from the file as the decoder reads them; the rate is of the
// planeset's bytes, to set beside reading them once (BM_ReadOnce).
// And what opening an MG3 file costs when 16 MiB of one packet spelling follow its Header packet
// (BM_OpenPackets): the container's open, timed, with its heap's peak, what that and the heap that the
// open container keeps come to per packet, the proxies it keeps and the packets it counts without one.
// The spellings are packets that hold nothing (which cost nothing per packet), packets whose keys differ
// from one to the next and that no read reaches (nothing per packet either), and the packets of images of
// their own, a Header and a classical metadata block each: used packets, a proxy each.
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

// The spellings of BM_OpenPackets, by its argument: the packets of element i of the run, given the
// Header packet's payload of the sample.
struct Spelling {
  const char *name;
  mg3test::Bytes (*packets)(uint32_t i, const mg3test::Bytes &header);
  uint32_t packetsPer;  // in an element
};
// The bytes of 1 + i, which is neither the sample's image (0) nor the any value (-1).
void putId(mg3test::Bytes &b, uint32_t i) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(uint8_t((i + 1) >> shift));
}
const Spelling kSpellings[] = {
    {"00 00 00 (zero triples)",
     [](uint32_t, const mg3test::Bytes &) {
       return mg3test::Bytes{0, 0, 0};
     },
     1},
    {"03 00 00 (empty Index)",
     [](uint32_t, const mg3test::Bytes &) {
       return mg3test::Bytes{3, 0, 0};
     },
     1},
    {"06 00 00 (empty Contents)",
     [](uint32_t, const mg3test::Bytes &) {
       return mg3test::Bytes{6, 0, 0};
     },
     1},
    {"09 00 00 (no class)",
     [](uint32_t, const mg3test::Bytes &) {
       return mg3test::Bytes{9, 0, 0};
     },
     1},
    {"02 00 00 (empty Metadata)",
     [](uint32_t, const mg3test::Bytes &) {
       return mg3test::Bytes{2, 0, 0};
     },
     1},
    {"00 03 + 8 zero bytes",
     [](uint32_t, const mg3test::Bytes &) { return mg3test::Bytes{0, 3, 0, 0, 0, 0, 0, 0, 0, 0}; }, 1},
    {"09 00 01 41 (a byte, no class)",
     [](uint32_t, const mg3test::Bytes &) {
       return mg3test::Bytes{9, 0, 1, 0x41};
     },
     1},
    {"01 00 00 (empty Header)",
     [](uint32_t, const mg3test::Bytes &) {
       return mg3test::Bytes{1, 0, 0};
     },
     1},
    {"04 00 00 (empty Planeset)",
     [](uint32_t, const mg3test::Bytes &) {
       return mg3test::Bytes{4, 0, 0};
     },
     1},
    {"02 00 00 / 03 00 00 (in turn)",
     [](uint32_t i, const mg3test::Bytes &) {
       return i % 2 ? mg3test::Bytes{3, 0, 0} : mg3test::Bytes{2, 0, 0};
     },
     1},
    // Empty Metadata packets of the kind the reads ask for, each of an image index of its own.
    {"02 44 01 C 00 (distinct images)",
     [](uint32_t i, const mg3test::Bytes &) {
       mg3test::Bytes b{2, 0x44, 1};
       putId(b, i);
       b.push_back(0);
       return b;
     },
     1},
    // Planeset packets of one byte, each of an image index that no image has.
    {"04 04 C 01 41 (distinct images)",
     [](uint32_t i, const mg3test::Bytes &) {
       mg3test::Bytes b{4, 4};
       putId(b, i);
       b.insert(b.end(), {1, 0x41});
       return b;
     },
     1},
    // A Header packet (the sample's payload) and a classical metadata block of one byte for each of
    // as many images: used packets.
    {"01 07 C L + 02 44 01 C 01 x (used)",
     [](uint32_t i, const mg3test::Bytes &header) {
       mg3test::Bytes b{1, 7};
       putId(b, i);
       for (int shift = 56; shift >= 0; shift -= 8) b.push_back(uint8_t(uint64_t(header.size()) >> shift));
       b.insert(b.end(), header.begin(), header.end());
       b.insert(b.end(), {2, 0x44, 1});
       putId(b, i);
       b.insert(b.end(), {1, uint8_t(i)});
       return b;
     },
     2},
};

void BM_OpenPackets(benchmark::State &state) {
  const Spelling &spelling = kSpellings[state.range(0)];
  state.SetLabel(spelling.name);
  const std::string path = mg3bench::benchDir() + "/packets-" + std::to_string(state.range(0)) + ".sid";
  const mg3test::Bytes sample = mg3test::writeLosslessFile(sidsamples::mg3Sample(64, 48, 1, 8, 2));
  const std::vector<mg3test::Bytes> packets = mg3test::splitPackets(mg3test::Bytes(sample.begin() + 8, sample.end()));
  // The Header packet of the sample: 01 03, an 8-byte length, the payload.
  const mg3test::Bytes header(packets[0].begin() + 10, packets[0].end());
  uint64_t count = 0;
  {
    std::ofstream out(path, std::ios::binary);
    const auto put = [&out](const mg3test::Bytes &b) { out.write(reinterpret_cast<const char *>(b.data()), b.size()); };
    put(mg3test::fileHeader());
    put(packets[0]);
    for (uint64_t bytes = 0, i = 0; bytes < (uint64_t(16) << 20); ++i) {
      const mg3test::Bytes element = spelling.packets(uint32_t(i), header);
      put(element);
      bytes += element.size();
      count += spelling.packetsPer;
    }
    for (size_t i = 1; i < packets.size(); ++i) put(packets[i]);
  }
  // The container's open, timed: the scans, the image list and the metadata items.
  int64_t peak = 0, kept = 0;
  uint64_t proxies = 0, unlisted = 0;
  for (auto _ : state) {
    QVIOFileStream stream;
    if (stream.initialize(path.c_str(), "rb") != QV_STATUS_SUCCESS) return state.SkipWithError("cannot open");
    const int64_t before = heapcount::startPeak();
    MG3FileSimpleContainer container(&stream, true);
    if (container.open() != QV_STATUS_SUCCESS) return state.SkipWithError("open failed");
    peak = std::max(peak, heapcount::peakSince(before));
    kept = heapcount::live.load() - before;
    MG3PacketDB *copy;
    if (container.copyPacketDB(copy) != QV_STATUS_SUCCESS) return state.SkipWithError("no copy");
    proxies = copy->getProxies().count();
    unlisted = copy->getUnlistedCount();
    delete copy;
  }
  unlink(path.c_str());
  state.counters["packets"] = double(count);
  state.counters["proxies"] = double(proxies);
  state.counters["unlisted"] = double(unlisted);
  state.counters["open_heap_peak"] = double(peak);
  state.counters["open_heap_per_packet"] = double(peak) / double(count);
  // What the open container keeps, per packet.
  state.counters["kept_heap_per_packet"] = double(kept) / double(count);
}

}  // namespace

BENCHMARK(BM_OpenPackets)->DenseRange(0, std::size(kSpellings) - 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Scan)->Arg(2048)->Arg(4096)->Arg(8192)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadOnce)->Arg(2048)->Arg(4096)->Arg(8192)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
