/*
 * Converts magnifications to levels and scales 32-bit coordinates by powers of two. The shifts
 * work in 64 bits and clamp when scaling up, so no intermediate result overflows. Positive levels
 * divide and levels of zero or below multiply.
 */
#include "QVMath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Quovane {
namespace QVMath {

namespace {

constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();

int32_t clampToInt32(int64_t v) {
  if (v > kInt32Max) return kInt32Max;
  if (v < kInt32Min) return kInt32Min;
  return static_cast<int32_t>(v);
}

// value x 2^shift for shift >= 0, saturated.
int32_t shiftLeft(int32_t value, int32_t shift) {
  if (value == 0) return 0;
  // Any nonzero value saturates from here on; below 32 the product is at most 2^62 in size and
  // fits 64 bits.
  if (shift >= 32) return value > 0 ? kInt32Max : kInt32Min;
  return clampToInt32(static_cast<int64_t>(value) * (int64_t{1} << shift));
}

// Shifts by more than 62 give the same answers as 62 for 32-bit values, and keep 2^shift in range.
int32_t rightShiftAmount(int32_t level) { return level > 62 ? 62 : level; }

}  // namespace

int32_t saturateToInt32(double v) {
  if (std::isnan(v)) return 0;
  // Converting an out-of-range double to an integer is undefined, so both limits are tested before
  // the cast.
  if (v >= 2147483647.0) return kInt32Max;
  if (v <= -2147483648.0) return kInt32Min;
  return static_cast<int32_t>(v);
}

double magToLevelExact(double mag) { return -std::log(mag) / std::log(2.0); }

int32_t magToLevel(double mag) {
  // Written as a negation so that NaN is caught as well as zero and negatives.
  if (!(mag > 0.0)) return kInt32Max;
  return saturateToInt32(std::floor(magToLevelExact(mag) + 0.5));
}

double levelToMag(int32_t level) {
  // Beyond this range the power is 0 or infinite anyway; the clamp keeps -level defined.
  const int32_t clamped = std::clamp(level, -4096, 4096);
  return std::ldexp(1.0, -clamped);
}

bool nearlyEqual(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

bool nearlyEqualPercent(double a, double b, double percent) {
  // The tolerance is a share of a alone, so swapping the arguments can change the answer.
  return std::fabs(a - b) <= std::fabs(a * percent / 100.0);
}

// Ranges that merely touch count as overlapping.
bool rangesOverlap(double a, double b, double c, double d) { return !(a > d || b < c); }

int32_t shiftCeil(int32_t value, int32_t level) {
  // Handles very negative levels without negating them, because -INT32_MIN would overflow.
  if (level <= 0) return level < -31 ? shiftLeft(value, 32) : shiftLeft(value, -level);
  const int32_t shift = rightShiftAmount(level);
  const int64_t v = value;
  // For level 1, 5 gives (4 >> 1) + 1 = 3, and the mirrored branch turns -5 into -3.
  if (v > 0) return static_cast<int32_t>(((v - 1) >> shift) + 1);
  if (v < 0) return static_cast<int32_t>(-(((-v - 1) >> shift) + 1));
  return 0;
}

int32_t shiftFloor(int32_t value, int32_t level) {
  if (level <= 0) return level < -31 ? shiftLeft(value, 32) : shiftLeft(value, -level);
  const int32_t shift = rightShiftAmount(level);
  const int64_t v = value;
  if (v >= 0) return static_cast<int32_t>(v >> shift);
  // Shifts a positive number to avoid right-shifting a negative one: -5 at level 1 gives -((5 + 1)
  // >> 1) = -3.
  return static_cast<int32_t>(-((-v + (int64_t{1} << shift) - 1) >> shift));
}

bool shiftOverflows(int32_t value, int32_t level) {
  if (level >= 0 || value == 0) return false;
  // Returns before the shift count below could become negative.
  if (level <= -31) return true;
  return std::llabs(static_cast<int64_t>(value)) >= (int64_t{1} << (31 + level));
}

bool isPowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

}  // namespace QVMath
}  // namespace Quovane
