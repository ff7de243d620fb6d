/*
 * Converts between magnifications, levels, pixel sizes and ranges without keeping any state. Level
 * conversion is passed on to QVMath, while snapping and the power-of-two test work on the
 * logarithm or the binary exponent directly.
 */
#include "QVIUtils.h"

#include <cmath>

namespace Quovane {
namespace QVIUtils {

namespace {

// NaN fails both comparisons and so counts as not fitting.
bool fitsInt32(double v) { return v >= -2147483648.0 && v <= 2147483647.0; }

}  // namespace

int32_t magToLevel(double mag) { return QVMath::magToLevel(mag); }

double levelToMag(int32_t level) { return QVMath::levelToMag(level); }

// For 0.3, 1.74 + 0.25 floors to 1 and gives 0.5; for 0.27, 1.89 + 0.25 floors to 2 and gives
// 0.25.
double snapMag(double mag) { return std::exp2(-std::floor(-std::log2(mag) + 0.25)); }

bool isPowerOfTwoMag(double mag) {
  int exponent = 0;
  const double f = std::frexp(mag, &exponent);
  // The fraction lies in [0.5, 1), so 0.251 shows up near 0.5 and 0.249 near 1.
  if (f < 0.75) return std::fabs(2.0 * f - 1.0) < 0.01;
  return std::fabs(f - 1.0) < 0.01;
}

QVStatusCode getDimsAtMag(uint32_t width, uint32_t height, double mag, int32_t &outWidth, int32_t &outHeight) {
  const double w = std::ceil(width * mag);
  const double h = std::ceil(height * mag);
  if (!fitsInt32(w) || !fitsInt32(h)) return QV_STATUS_OUT_OF_RANGE;
  outWidth = static_cast<int32_t>(w);
  outHeight = static_cast<int32_t>(h);
  return QV_STATUS_SUCCESS;
}

void centreSizeToRange(double size, double centre, double &first, double &last) {
  // Both ends are inclusive: size 5 around 10 gives 8 to 12.
  first = (2.0 * centre - size + 1.0) * 0.5;
  last = first + size - 1.0;
}

void rangeToCentreSize(double first, double last, double &size, double &centre) {
  size = last - first + 1.0;
  centre = (first + last) * 0.5;
}

void getSdkVersion(uint32_t &major, uint32_t &minor, uint32_t &revision, uint32_t &build, const char *&tag) {
  major = 7;
  minor = 0;
  revision = 0;
  build = 2181;
  tag = "HEAD";
}

const char *getSdkVersionString() { return "SDK Version 7.0.0.2181.HEAD"; }

}  // namespace QVIUtils
}  // namespace Quovane
