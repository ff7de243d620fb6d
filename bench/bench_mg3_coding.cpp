// The bit-plane loop with the MQ decoder. The headline: all 64 subblocks of a 512 x 512 grey benchmark
// image (3 levels, subblock size 64: every subband of every level) decoded in turn, so that neither the
// branch predictor nor the caches can learn one band. Beside it one 64 x 64 band decoded over and over,
// MQ-coded and raw, for 8-bit pixels (subband 0 of an image without wavelet levels) and for the small
// signed values of a high band. Reports decisions (one per coefficient and coded plane, plus one per sign;
// for raw planes each is one bit read) and coefficients per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "MG3BenchImage.h"
#include "MG3BitPlaneEncoder.h"
#include "MG3LosslessImage.h"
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

// One coded 64 x 64 band of one subblock: its coefficients, its planes and their records.
struct CodedBand {
  std::vector<int32_t> values;
  uint8_t subband = 0;
  mg3test::StoredBand stored;
  MG3PlaneDesc records[SubblockDecode::kPlanes];

  CodedBand(std::vector<int32_t> v, uint8_t s, bool raw) : values(std::move(v)), subband(s) {
    mg3test::PlaneChoice choice;
    choice.rawPlanes = raw ? 0xFFFFFFFF : 0;
    stored = mg3test::encodeBand(values, kSide, kSide, subband, mg3test::Window{0, kSide - 1, 0, kSide - 1}, choice);
    for (unsigned p = 0; p < SubblockDecode::kPlanes; ++p)
      if (stored[p].present)
        records[p].set(stored[p].data.data(), uint32_t(stored[p].data.size()), false, stored[p].raw);
  }
  CodedBand(const CodedBand &) = delete;
  CodedBand &operator=(const CodedBand &) = delete;

  SubblockDesc desc() const {
    SubblockDesc d;
    d.bands = 1;
    d.subband = subband;
    d.width = d.height = kSide;
    d.x0 = d.y0 = 0;
    d.x1 = d.y1 = kSide - 1;
    return d;
  }
  int64_t bytes() const {
    int64_t n = 0;
    for (const mg3test::StoredPlane &p : stored) n += int64_t(p.data.size());
    return n;
  }
};

// Decodes the bands in turn on one decoder, as the decode base does, and checks every one at the end.
void decodeBands(benchmark::State &state, const std::vector<std::unique_ptr<CodedBand>> &bands) {
  SubblockDecode decoder;
  std::vector<std::vector<int32_t>> out(bands.size(), std::vector<int32_t>(kSide * kSide));
  for (auto _ : state)
    for (size_t i = 0; i < bands.size(); ++i) {
      decoder.setDesc(bands[i]->desc());
      int32_t *outputs[] = {out[i].data()};
      decoder.decode(bands[i]->records, outputs, kSide);
      benchmark::DoNotOptimize(out[i].data());
      benchmark::ClobberMemory();
    }
  int64_t decisions = 0, coefficients = 0, bytes = 0;
  for (size_t i = 0; i < bands.size(); ++i) {
    if (out[i] != bands[i]->values) state.SkipWithError("decoded coefficients differ from the source");
    decisions += decisionsOf(bands[i]->values);
    coefficients += int64_t(bands[i]->values.size());
    bytes += bands[i]->bytes();
  }
  const double iterations = double(state.iterations());
  state.counters["decisions/s"] = benchmark::Counter(double(decisions) * iterations, benchmark::Counter::kIsRate);
  state.counters["coefficients/s"] = benchmark::Counter(double(coefficients) * iterations, benchmark::Counter::kIsRate);
  state.counters["coded bytes"] = double(bytes);
}

void decodeBand(benchmark::State &state, bool highBand, bool raw) {
  std::vector<std::unique_ptr<CodedBand>> bands;
  bands.push_back(std::make_unique<CodedBand>(content(highBand), highBand ? 8 : 0, raw));
  decodeBands(state, bands);
}

// Every subblock of every subband of the 512 x 512 grey benchmark image, 3 levels, but the low-band
// residuals, which the lossless writer leaves 0 (the decode base never decodes them): 64 bands.
void BM_Image64Bands_MQ(benchmark::State &state) {
  constexpr int32_t side = 8 * kSide;
  mg3test::LosslessImage image;
  image.header.width = image.header.height = side;
  image.header.levels = 3;
  image.header.subblockSize = kSide;
  image.pixels.push_back(mg3bench::pixels(0, side));
  const mg3test::Subbands subbands = mg3test::analyseImage(image)[0];
  std::vector<std::unique_ptr<CodedBand>> bands;
  for (size_t s = 0; s < subbands.size(); ++s) {
    const mg3test::Plane &p = subbands[s];
    for (int32_t y0 = 0; y0 < p.height; y0 += kSide)
      for (int32_t x0 = 0; x0 < p.width; x0 += kSide) {
        std::vector<int32_t> v(kSide * kSide);
        for (int y = 0; y < kSide; ++y)
          for (int x = 0; x < kSide; ++x) v[y * kSide + x] = p.at(x0 + x, y0 + y);
        if (std::any_of(v.begin(), v.end(), [](int32_t c) { return c != 0; }))
          bands.push_back(std::make_unique<CodedBand>(std::move(v), uint8_t(s), false));
      }
  }
  if (bands.size() != 64) return state.SkipWithError("the image does not hold 64 subblocks");
  decodeBands(state, bands);
}

void BM_Pixels8Bit_MQ(benchmark::State &state) { decodeBand(state, false, false); }
void BM_Pixels8Bit_Raw(benchmark::State &state) { decodeBand(state, false, true); }
void BM_HighBand_MQ(benchmark::State &state) { decodeBand(state, true, false); }
void BM_HighBand_Raw(benchmark::State &state) { decodeBand(state, true, true); }

}  // namespace

BENCHMARK(BM_Image64Bands_MQ);
BENCHMARK(BM_Pixels8Bit_MQ);
BENCHMARK(BM_Pixels8Bit_Raw);
BENCHMARK(BM_HighBand_MQ);
BENCHMARK(BM_HighBand_Raw);

BENCHMARK_MAIN();
