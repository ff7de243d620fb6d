/*
 * Interpolates rows of typed samples into output rows. The factory pairs the stored type T with an
 * arithmetic type A and the limits of T, and callers work through the base class with untyped row
 * pointers. Each resampling method walks the output positions, truncates the float position to a
 * source index and clamps that index to the segment. Bilinear and bicubic blend in A and pass the
 * result through store, while nearest copies samples unchanged.
 */
#include "QVIRowResampler.h"

#include "QVITruncate.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <new>

namespace Quovane {

namespace {

// Works in 64 bits so that i + 2 cannot overflow when truncatePosition answers INT32_MAX. The
// segment needs at least one sample: n = 0 makes last -1, which leaves no valid index.
inline int64_t clampIndex(int64_t i, int64_t last) { return i < 0 ? 0 : (i > last ? last : i); }

// Cubic convolution with parameter -1.
template <typename A>
inline A cubic(A p0, A p1, A p2, A p3, A t) {
  // Gives p1 at t = 0 and p2 at t = 1 but can overshoot in between: 0, 255, 255, 0 at t = 0.5
  // gives 255 + 127.5 - 63.75 + 0 = 318.75, so bicubic results have to be limited.
  return p1 + t * (p2 - p0) + t * t * (A(2) * p0 - A(2) * p1 + p2 - p3) + t * t * t * (p1 - p0 - p2 + p3);
}

template <typename T, typename A>
class QVIRowResamplerImp : public QVIRowResampler {
 public:
  QVIRowResamplerImp(A minimum, A maximum) : minimum_(minimum), maximum_(maximum) {}

  float resampleNearest(float, uint32_t count, void *dst, float xStart, float xStep, uint32_t n,
                        const void *src) override {
    T *out = static_cast<T *>(dst);
    const T *in = static_cast<const T *>(src);
    const int64_t last = int64_t(n) - 1;
    float x = xStart;
    for (uint32_t k = 0; k < count; ++k, x += xStep) out[k] = in[clampIndex(truncatePosition(x), last)];
    return x;
  }

  float resampleBilinear(float weight, uint32_t count, void *dst, float xStart, float xStep, uint32_t n,
                         const void *row0, const void *row1) override {
    T *out = static_cast<T *>(dst);
    const T *r0 = static_cast<const T *>(row0);
    const T *r1 = static_cast<const T *>(row1);
    const int64_t last = int64_t(n) - 1;
    const A w = A(weight);
    float x = xStart;
    for (uint32_t k = 0; k < count; ++k, x += xStep) {
      const int64_t i = truncatePosition(x);
      // At x = 2.75, i is 2 and f is 0.75, so neighbours 10 and 20 give 17.5; an integer T then
      // stores 17, because the conversion in store drops the fraction.
      const A f = A(x) - A(i);
      const int64_t i0 = clampIndex(i, last), i1 = clampIndex(i + 1, last);
      const A a = A(r0[i0]) + (A(r0[i1]) - A(r0[i0])) * f;
      const A b = A(r1[i0]) + (A(r1[i1]) - A(r1[i0])) * f;
      out[k] = store(a + (b - a) * w, false);
    }
    return x;
  }

  float resampleBicubic(float weight, uint32_t count, void *dst, float xStart, float xStep, uint32_t n,
                        const void *rowM1, const void *row0, const void *row1, const void *row2) override {
    T *out = static_cast<T *>(dst);
    const T *rows[4] = {static_cast<const T *>(rowM1), static_cast<const T *>(row0), static_cast<const T *>(row1),
                        static_cast<const T *>(row2)};
    const int64_t last = int64_t(n) - 1;
    const A w = A(weight);
    float x = xStart;
    for (uint32_t k = 0; k < count; ++k, x += xStep) {
      const int64_t i = truncatePosition(x);
      const A f = A(x) - A(i);
      const int64_t j[4] = {clampIndex(i - 1, last), clampIndex(i, last), clampIndex(i + 1, last),
                            clampIndex(i + 2, last)};
      A h[4];
      // Interpolates horizontally in each of the four rows; the four results then serve as the
      // column that is interpolated vertically with w.
      for (int r = 0; r < 4; ++r)
        h[r] = cubic(A(rows[r][j[0]]), A(rows[r][j[1]]), A(rows[r][j[2]]), A(rows[r][j[3]]), f);
      out[k] = store(cubic(h[0], h[1], h[2], h[3], w), true);
    }
    return x;
  }

 private:
  // Integer types are always limited to their range, so that the conversion is defined; the bicubic
  // result is limited for every type (a NaN becomes the maximum).
  T store(A v, bool limitAlways) const {
    const bool integer = std::numeric_limits<T>::is_integer;
    if (integer || limitAlways) {
      // The self-comparison is needed for NaN, since maximum_ <= v is false for it.
      if (maximum_ <= v || !(v == v)) v = maximum_;
      if (v < minimum_) v = minimum_;
    }
    return T(v);
  }

  const A minimum_;
  const A maximum_;
};

template <typename T, typename A>
QVIRowResampler *make(A minimum, A maximum) {
  return new (std::nothrow) QVIRowResamplerImp<T, A>(minimum, maximum);
}

}  // namespace

QVIRowResampler *QVIRowResampler::create(QVISampleType dataType) {
  switch (dataType) {
    case QVI_SAMPLE_UINT8:
      return make<uint8_t, float>(0.0f, 255.0f);
    case QVI_SAMPLE_SINT8:
      return make<int8_t, float>(-128.0f, 127.0f);
    case QVI_SAMPLE_UINT16:
      return make<uint16_t, float>(0.0f, 65535.0f);
    case QVI_SAMPLE_SINT16:
      return make<int16_t, float>(-32768.0f, 32767.0f);
    case QVI_SAMPLE_UINT32:
      // double holds 32-bit integers exactly. In float, 4294967295 would round to 4294967296, and
      // converting that limit to uint32_t would be undefined.
      return make<uint32_t, double>(0.0, 4294967295.0);
    case QVI_SAMPLE_SINT32:
      return make<int32_t, double>(-2147483648.0, 2147483647.0);
    case QVI_SAMPLE_FLOAT32:
      return make<float, float>(-FLT_MAX, FLT_MAX);
    case QVI_SAMPLE_FLOAT64:
      return make<double, double>(-DBL_MAX, DBL_MAX);
    default:
      return nullptr;
  }
}

}  // namespace Quovane
