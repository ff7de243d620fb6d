// Magnification helpers of the image framework: snapping to powers of two, sizes at a
// magnification, centre/size ranges, and the kit's version.
#pragma once

#include <cstdint>

#include "QVMath.h"
#include "QVStatus.h"

namespace Quovane {
namespace QVIUtils {

int32_t magToLevel(double mag);
double levelToMag(int32_t level);

// 2^-floor(-log2 m + 0.25): up to the next power of two, except within 2^0.25 above one.
double snapMag(double mag);

// snapMag, then clamped to the stage's magnification range (raised to its minimum, lowered to its
// maximum when at or above it). Any stage type with getMinMagnification and getMaxMagnification.
template <typename Stage>
double snapMagToStage(double mag, Stage &stage) {
  double snapped = snapMag(mag);
  const double minMag = stage.getMinMagnification();
  const double maxMag = stage.getMaxMagnification();
  if (snapped < minMag) snapped = minMag;
  if (snapped >= maxMag) snapped = maxMag;
  return snapped;
}

// True when mag lies within about 1 % of a power of two.
bool isPowerOfTwoMag(double mag);

// ceil(width x mag) and ceil(height x mag). QV_STATUS_OUT_OF_RANGE when a result is NaN or leaves
// the signed 32-bit range (the outputs are then untouched).
QVStatusCode getDimsAtMag(uint32_t width, uint32_t height, double mag, int32_t &outWidth, int32_t &outHeight);

void centreSizeToRange(double size, double centre, double &first, double &last);
void rangeToCentreSize(double first, double last, double &size, double &centre);

void getSdkVersion(uint32_t &major, uint32_t &minor, uint32_t &revision, uint32_t &build, const char *&tag);
const char *getSdkVersionString();

}  // namespace QVIUtils
}  // namespace Quovane
