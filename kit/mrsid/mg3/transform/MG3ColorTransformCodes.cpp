// The colour transform's codes for pairs of colour spaces, its multi-row form, and its rounding in
// 32-bit arithmetic.
#include <memory>
#include <new>

#include "mg3/transform/MG3ColorTransform.h"

namespace Quovane {

namespace {

// Colour-space codes of the images and of their transformed forms.
const int32_t kGrey = 1, kTransformedRGB = 8, kTransformedCMYK = 9, kRGB = 10, kCMYK = 11;

bool hasNoTransform(int32_t space) { return space == 0 || space == 17 || space == 255; }

// Must name the same codes as the switch in applyColorTransform: one missing here would make
// applyColorTransformRows report success with the rows unchanged.
bool hasRoutine(int32_t code) {
  return code == MG3ColorTransform::kInverseRGB || code == MG3ColorTransform::kInverseCMYK ||
         code == MG3ColorTransform::kForwardRGB || code == MG3ColorTransform::kForwardCMYK;
}

// Largest |t| for which k x t + 0x40002000 stays positive and inside 32 bits for two products.
const int32_t kDirectLimit = 18876;

bool direct(int32_t t) { return t >= -kDirectLimit && t <= kDirectLimit; }

// k x (t / 16384) in 32 bits, wrapping, and the remainder t mod 16384 (both truncating).
uint32_t quotientPart(int32_t k, int32_t t) { return uint32_t(k) * uint32_t(t / 16384); }
int32_t remainderPart(int32_t k, int32_t t) { return k * (t % 16384); }

}  // namespace

void MG3ColorTransform::reset() {
  code_ = kUndefined;
  active_ = false;
}

QVStatusCode applyColorTransformRows(int32_t code, int32_t *const *bands, uint16_t bandCount, size_t stride,
                                     size_t count, size_t rows, size_t rowStride) {
  // Tested before the band count, so a one-band image with the identity succeeds.
  if (!hasRoutine(code)) return QV_STATUS_SUCCESS;
  if (bandCount < 3) return QV_STATUS_MG3_BAD_REQUEST;
  // The pointers are moved on after each row, so a copy is walked and the caller's array stays as
  // it was. bands must hold bandCount pointers, though only three are transformed.
  std::unique_ptr<int32_t *[]> at(new (std::nothrow) int32_t *[bandCount]);
  if (!at) return QV_STATUS_MG3_OUT_OF_MEMORY;
  for (uint16_t b = 0; b < bandCount; ++b) at[b] = bands[b];
  for (size_t r = 0; r < rows; ++r) {
    applyColorTransform(code, at.get(), stride, count);
    for (uint16_t b = 0; b < bandCount; ++b) at[b] += rowStride;
  }
  return QV_STATUS_SUCCESS;
}

int32_t colorTransformCodeFor(int32_t from, int32_t to) {
  // Comes before the equality test, so 17 to 17 is undefined and not the identity. The way back
  // from 8 to 10 ends in 0 below, though code 4 converts it.
  if (hasNoTransform(from) || hasNoTransform(to)) return MG3ColorTransform::kUndefined;
  if (from == to) return MG3ColorTransform::kIdentity;
  if (from == kRGB && to == kTransformedRGB) return MG3ColorTransform::kForwardRGB;
  if (from == kCMYK && to == kTransformedCMYK) return MG3ColorTransform::kForwardCMYK;
  return 0;
}

bool colorTransformConverts(int32_t code, int32_t from, int32_t to) {
  switch (code) {
    case MG3ColorTransform::kIdentity:
      // One-sided: code 1 accepts 10 to 1 but refuses 1 to 10.
      return from != kGrey || to == from;
    case MG3ColorTransform::kInverseRGB:
      return from == kTransformedRGB && to == kRGB;
    case MG3ColorTransform::kInverseCMYK:
      return from == kTransformedCMYK && to == kCMYK;
    case MG3ColorTransform::kForwardRGB:
      return from == kRGB && to == kTransformedRGB;
    case MG3ColorTransform::kForwardCMYK:
      return from == kCMYK && to == kTransformedCMYK;
    default:
      return false;
  }
}

double colorTransformConstant(int32_t code) { return code == MG3ColorTransform::kForwardCMYK ? 2.0 : 0.25; }

int32_t colorTransformRound(int32_t k, int32_t t) {
  // 0x40002000 is half the divisor plus 65536 x 16384, which keeps the dividend positive, so
  // truncation rounds down for negative products too. For k = 24279, t = -1 the quotient is 65535,
  // and less 65536 gives -1.
  if (direct(t)) return (k * t + 0x40002000) / 16384 - 0x10000;
  // k = 22640, t = 20000 splits into 22640 x 1 and 22640 x 3616 / 16384; the second rounds to
  // 4997, so the sum is 27637.
  return int32_t(quotientPart(k, t) + uint32_t((remainderPart(k, t) + 0x30002000) / 16384 - 0xC000));
}

int32_t colorTransformRound(int32_t k1, int32_t t1, int32_t k2, int32_t t2) {
  if (direct(t1) && direct(t2)) return (k1 * t1 + k2 * t2 + 0x40002000) / 16384 - 0x10000;
  // The remainders are added before the one rounding, as rounding each could miss the rounded sum
  // by one. Each is at most 24279 x 16383 in magnitude, so two plus the bias stay positive and
  // inside 32 bits.
  const int32_t remainders = remainderPart(k1, t1) + remainderPart(k2, t2);
  return int32_t(quotientPart(k1, t1) + quotientPart(k2, t2) + uint32_t((remainders + 0x30002000) / 16384 - 0xC000));
}

}  // namespace Quovane
