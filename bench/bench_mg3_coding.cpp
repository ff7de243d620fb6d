// Decodes one 64 x 64 MG3 subblock band over and over: the bit-plane loop with the MQ decoder, and with
// raw planes, for 8-bit pixels (subband 0 of an image without wavelet levels) and for the small signed
// values of a high band. Reports decisions (one per coefficient and coded plane, plus one per sign; for
// raw planes each is one bit read) and coefficients per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "MG3BitPlaneEncoder.h"
#include "mg3/coding/SubblockDecode.h"

using namespace Quovane;

namespace {

constexpr int kSide = 64;

// Smooth structure with some texture, as in aerial imagery: 8-bit pixels, or what a high band keeps of it.
std::vector<int32_t> content(bool highBand) {
  std::mt19937 rng(42);
  std::normal_distribution<double> noise(0.0, highBand ? 3.0 : 6.0);
  std::vector<int32_t> v(kSide * kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const double smooth = 128 + 70 * std::sin(x / 9.0) * std::cos(y / 13.0) + 30 * std::sin((x + y) / 5.0);
      const double value = highBand ? noise(rng) * (1 + std::abs(std::sin(x / 4.0))) : smooth + noise(rng);
      v[y * kSide + x] =
          highBand ? int32_t(std::lround(value)) : int32_t(std::lround(std::min(255.0, std::max(0.0, value))));
    }
  return v;
}

// Decisions a decoder makes for these coefficients: every coefficient in every coded plane, and one sign
// decision where a coefficient becomes significant.
int64_t decisionsOf(const std::vector<int32_t> &v) {
  uint32_t largest = 0;
  for (int32_t c : v) largest = std::max(largest, uint32_t(std::abs(c)));
  const int first = mg3test::firstPlaneOf(largest);
  int64_t n = int64_t(v.size()) * (32 - first);
  for (int32_t c : v)
    if (c) ++n;
  return n;
}

void decodeBand(benchmark::State &state, bool highBand, bool raw) {
  const std::vector<int32_t> v = content(highBand);
  const uint8_t subband = highBand ? 8 : 0;
  mg3test::PlaneChoice choice;
  choice.rawPlanes = raw ? 0xFFFFFFFF : 0;
  const mg3test::StoredBand stored =
      mg3test::encodeBand(v, kSide, kSide, subband, mg3test::Window{0, kSide - 1, 0, kSide - 1}, choice);
  MG3PlaneDesc records[SubblockDecode::kPlanes];
  int64_t bytes = 0;
  for (unsigned p = 0; p < SubblockDecode::kPlanes; ++p)
    if (stored[p].present) {
      records[p].set(stored[p].data.data(), uint32_t(stored[p].data.size()), false, stored[p].raw);
      bytes += int64_t(stored[p].data.size());
    }
  SubblockDesc desc;
  desc.bands = 1;
  desc.subband = subband;
  desc.width = desc.height = kSide;
  desc.x0 = desc.y0 = 0;
  desc.x1 = desc.y1 = kSide - 1;
  SubblockDecode decoder(desc);
  std::vector<int32_t> out(kSide * kSide);
  int32_t *outputs[] = {out.data()};
  for (auto _ : state) {
    decoder.decode(records, outputs, kSide);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  if (out != v) state.SkipWithError("decoded coefficients differ from the source");
  const double iterations = double(state.iterations());
  state.counters["decisions/s"] = benchmark::Counter(double(decisionsOf(v)) * iterations, benchmark::Counter::kIsRate);
  state.counters["coefficients/s"] = benchmark::Counter(double(v.size()) * iterations, benchmark::Counter::kIsRate);
  state.counters["coded bytes"] = double(bytes);
}

void BM_Pixels8Bit_MQ(benchmark::State &state) { decodeBand(state, false, false); }
void BM_Pixels8Bit_Raw(benchmark::State &state) { decodeBand(state, false, true); }
void BM_HighBand_MQ(benchmark::State &state) { decodeBand(state, true, false); }
void BM_HighBand_Raw(benchmark::State &state) { decodeBand(state, true, true); }

}  // namespace

BENCHMARK(BM_Pixels8Bit_MQ);
BENCHMARK(BM_Pixels8Bit_Raw);
BENCHMARK(BM_HighBand_MQ);
BENCHMARK(BM_HighBand_Raw);

BENCHMARK_MAIN();
