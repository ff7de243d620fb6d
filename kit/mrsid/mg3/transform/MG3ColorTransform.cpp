/*
 * Converts coefficient triples in place by lifting steps that can be undone exactly. create turns
 * the stored code into the opposite one and decides once whether the object is active; apply then
 * leaves it to applyColorTransform to pick forward or inverse for run. Only the first three bands
 * are touched, so a fourth passes through unchanged.
 */
#include "mg3/transform/MG3ColorTransform.h"

#include <new>

namespace Quovane {

namespace {

// Q14 constants of the lifting steps.
const int64_t kK1 = 22640, kK2 = 19309, kK3 = 24279, kK4 = 11469, kK5 = 19637;

// x / 16384 rounded to the nearest integer, halves up. In 64 bits every product of a 32-bit
// coefficient and a constant is exact, so no split form is needed.
inline int64_t roundQ14(int64_t x) { return (x + 8192) >> 14; }

// Each rounded term depends only on values the inverse can recover first, so the rounding loses
// nothing. (100, 50, 20) gives u = 50, v = -30, h = -29, d = 91, e = 77 and becomes (62, 77, 1).
void forward(int32_t &b0, int32_t &b1, int32_t &b2) {
  const int64_t a = b0, b = b1, c = b2;
  const int64_t u = a - b, v = c - b;
  const int64_t h = b + roundQ14(kK3 * v - kK4 * u);
  const int64_t d = u + roundQ14(-kK1 * v);
  const int64_t e = v + roundQ14(kK2 * d);
  b0 = static_cast<int32_t>(d + h);
  b1 = static_cast<int32_t>(e);
  b2 = static_cast<int32_t>(roundQ14(kK5 * e) - d);
}

// The order is fixed: h comes first because z + x cancels d, and each later step needs the one
// before. (62, 77, 1) gives h = 1 + 62 - 92 = -29, d = 91, v = -30, u = 50, b = 50, so (100, 50,
// 20) returns.
void inverse(int32_t &b0, int32_t &b1, int32_t &b2) {
  const int64_t x = b0, y = b1, z = b2;
  const int64_t h = z + x - roundQ14(kK5 * y);
  const int64_t d = x - h;
  const int64_t v = y - roundQ14(kK2 * d);
  const int64_t u = d - roundQ14(-kK1 * v);
  const int64_t b = h - roundQ14(kK3 * v - kK4 * u);
  b0 = static_cast<int32_t>(u + b);
  b1 = static_cast<int32_t>(b);
  b2 = static_cast<int32_t>(v + b);
}

template <void (*Routine)(int32_t &, int32_t &, int32_t &)>
void run(int32_t *const *bands, size_t stride, size_t count) {
  int32_t *p0 = bands[0], *p1 = bands[1], *p2 = bands[2];
  for (size_t i = 0, at = 0; i < count; ++i, at += stride) Routine(p0[at], p1[at], p2[at]);
}

}  // namespace

int32_t MG3ColorTransform::appliedCode(int32_t storedCode) {
  switch (storedCode) {
    case kIdentity:
      return kIdentity;
    case kInverseRGB:
      return kForwardRGB;
    case kInverseCMYK:
      return kForwardCMYK;
    case kForwardRGB:
      return kInverseRGB;
    case kForwardCMYK:
      return kInverseCMYK;
    default:
      return kUndefined;
  }
}

// Below three bands even an undefined code is accepted and the object is just inactive. The caller
// owns out, which is null on failure.
QVStatusCode MG3ColorTransform::create(int32_t storedCode, uint16_t bands, MG3ColorTransform *&out) {
  out = nullptr;
  const int32_t code = appliedCode(storedCode);
  const bool colour = bands >= 3;
  if (colour && code == kUndefined) return QV_STATUS_MG3_UNSUPPORTED_FORMAT;
  out = new (std::nothrow) MG3ColorTransform(code, colour && code != kIdentity && code != kUndefined);
  return out ? QV_STATUS_SUCCESS : QV_STATUS_MG3_OUT_OF_MEMORY;
}

void MG3ColorTransform::apply(int32_t *const *bands, size_t stride, size_t count) const {
  if (active_) applyColorTransform(code_, bands, stride, count);
}

void applyColorTransform(int32_t code, int32_t *const *bands, size_t stride, size_t count) {
  switch (code) {
    case MG3ColorTransform::kForwardRGB:
    case MG3ColorTransform::kForwardCMYK:
      run<forward>(bands, stride, count);
      break;
    case MG3ColorTransform::kInverseRGB:
    case MG3ColorTransform::kInverseCMYK:
      run<inverse>(bands, stride, count);
      break;
    default:
      break;
  }
}

}  // namespace Quovane
