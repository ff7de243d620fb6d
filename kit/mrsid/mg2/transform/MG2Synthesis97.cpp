#include "mg2/transform/MG2Synthesis97.h"

#include <algorithm>
#include <cstring>

#include "mg2/transform/MG2ChildRegion.h"

namespace Quovane {

namespace {

constexpr float kAlpha = 1.5861344f;
constexpr float kBeta = 0.052980117f;
constexpr float kGamma = 0.8829111f;
constexpr float kDelta = 0.44350684f;

// x[i] -= c x (p[i] + q[i]) and x[i] += c x (p[i] + q[i]): the only two forms of a lifting step.
void liftDown(float *__restrict x, const float *__restrict p, const float *__restrict q, float c, size_t count) {
  for (size_t i = 0; i < count; ++i) x[i] = x[i] - c * (p[i] + q[i]);
}

void liftUp(float *__restrict x, const float *__restrict p, const float *__restrict q, float c, size_t count) {
  for (size_t i = 0; i < count; ++i) x[i] = x[i] + c * (p[i] + q[i]);
}

// The whole-sample symmetric image of an interleaved index in 0..length - 1.
int64_t mirror(int64_t index, int64_t length) {
  if (length == 1) return 0;
  const int64_t period = 2 * (length - 1);
  int64_t m = index % period;
  if (m < 0) m += period;
  return m < length ? m : period - m;
}

// Fills the samples from..to of one half (parity 0 low, 1 high) of the extended signal, lanes wide.
// Samples the outputs cannot depend on, outside what the half-band holds, are 0.
void fillHalf(float *dst, int64_t from, int64_t to, int64_t parity, int64_t length, const MG2HalfBand &band,
              uint32_t lanes) {
  const int64_t directFrom = std::max<int64_t>({from, band.first, 0});
  const int64_t directTo = std::min<int64_t>({to, band.last, mg2FloorHalf(length - 1 - parity)});
  for (int64_t k = from; k <= to; ++k) {
    float *row = dst + size_t(k - from) * lanes;
    if (k == directFrom && directFrom <= directTo) {
      const size_t count = size_t(directTo - directFrom + 1);
      const float *src = band.data + size_t(directFrom - band.first) * band.stride;
      if (band.stride == lanes) {
        std::memcpy(row, src, count * lanes * sizeof(float));
      } else {
        for (size_t r = 0; r < count; ++r) std::memcpy(row + r * lanes, src + r * band.stride, lanes * sizeof(float));
      }
      k = directTo;
      continue;
    }
    const int64_t source = (mirror(2 * k + parity, length) - parity) / 2;
    if (source >= band.first && source <= band.last) {
      std::memcpy(row, band.data + size_t(source - band.first) * band.stride, lanes * sizeof(float));
    } else {
      std::memset(row, 0, lanes * sizeof(float));
    }
  }
}

}  // namespace

MG2LiftedSignal mg2Lift97(int32_t outFirst, int32_t outLast, int64_t length, const MG2HalfBand &low,
                          const MG2HalfBand &high, uint32_t lanes, std::vector<float> &scratch) {
  const int64_t a = outFirst, b = outLast;
  // Each step needs its inputs one sample further out than its outputs.
  const int64_t from = mg2CeilHalf(a - 5), to = mg2FloorHalf(b + 3);
  const size_t span = size_t(to - from + 1) * lanes;
  if (scratch.size() < 2 * span) scratch.resize(2 * span);
  float *lo = scratch.data();
  float *hi = lo + span;
  fillHalf(lo, from, to, 0, length, low, lanes);
  fillHalf(hi, from, to, 1, length, high, lanes);
  const auto at = [&](float *half, int64_t k) { return half + size_t(k - from) * lanes; };
  const auto count = [&](int64_t first, int64_t last) { return last >= first ? size_t(last - first + 1) * lanes : 0; };

  // A signal of one sample has no high-pass sample and is not lifted: it is its low-pass sample, as
  // the forward transform leaves it.
  if (length == 1) return MG2LiftedSignal{lo, hi, from, lanes, outFirst, outLast};
  int64_t first = mg2CeilHalf(a - 3), last = mg2FloorHalf(b + 3);
  liftDown(at(lo, first), at(hi, first - 1), at(hi, first), kDelta, count(first, last));
  last = mg2FloorHalf(b + 1);
  liftDown(at(hi, first), at(lo, first), at(lo, first + 1), kGamma, count(first, last));
  first = mg2CeilHalf(a - 1);
  liftUp(at(lo, first), at(hi, first - 1), at(hi, first), kBeta, count(first, last));
  last = mg2FloorHalf(b - 1);
  liftUp(at(hi, first), at(lo, first), at(lo, first + 1), kAlpha, count(first, last));
  return MG2LiftedSignal{lo, hi, from, lanes, outFirst, outLast};
}

void mg2Synthesize97(float *out, size_t outStride, int32_t outFirst, int32_t outLast, int64_t length,
                     const MG2HalfBand &low, const MG2HalfBand &high, uint32_t lanes, std::vector<float> &scratch) {
  const MG2LiftedSignal lifted = mg2Lift97(outFirst, outLast, length, low, high, lanes, scratch);
  const int64_t b = outLast;
  // Interleaves the halves: an odd first sample, then pairs, then an even last sample.
  int64_t i = outFirst;
  float *next = out;
  if (i & 1) {
    std::memcpy(next, lifted.sample(i), lanes * sizeof(float));
    next += outStride;
    ++i;
  }
  if (lanes == 1) {
    const float *even = lifted.sample(i), *odd = lifted.sample(i + 1);
    for (; i < b; i += 2, next += 2 * outStride) {
      next[0] = *even++;
      next[outStride] = *odd++;
    }
    if (i == b) *next = *even;
    return;
  }
  for (; i <= b; ++i, next += outStride) std::memcpy(next, lifted.sample(i), lanes * sizeof(float));
}

}  // namespace Quovane
