// Magnification and level arithmetic, and the level shifts that scale coordinates between
// resolution levels (level n is magnification 2^-n).
#pragma once

#include <cstdint>

namespace Quovane {
namespace QVMath {

// v truncated toward zero and clamped to the signed 32-bit range; NaN gives 0.
int32_t saturateToInt32(double v);

double magToLevelExact(double mag);
// The nearest level, an exact half going to the larger level. A magnification that has no level
// (zero, negative, NaN) gives INT32_MAX, which no reader offers; huge ones saturate at INT32_MIN.
int32_t magToLevel(double mag);
double levelToMag(int32_t level);

bool nearlyEqual(double a, double b, double tolerance);
bool nearlyEqualPercent(double a, double b, double percent);
bool rangesOverlap(double a, double b, double c, double d);

// value / 2^level rounded away from zero (level > 0), or value x 2^-level (level <= 0). Results
// outside the signed 32-bit range saturate; callers test shiftOverflows first.
int32_t shiftCeil(int32_t value, int32_t level);
// value / 2^level rounded toward minus infinity (level > 0), or value x 2^-level (level <= 0).
int32_t shiftFloor(int32_t value, int32_t level);
// True when value x 2^-level (level < 0) leaves the signed 32-bit range: |value| >= 2^(31 + level).
bool shiftOverflows(int32_t value, int32_t level);

bool isPowerOfTwo(uint32_t value);

}  // namespace QVMath
}  // namespace Quovane
