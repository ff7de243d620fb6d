/*
 * Takes a colour space apart with masks and shifts alone, so a new enumerator needs no table entry
 * here.
 */
#include "QVIColorSpace.h"

namespace Quovane {

namespace {
constexpr uint32_t kAlphaMask = 0x30000;
}

uint8_t colorSpaceNumBands(QVIColorSpace space) {
  // 0x30301 gives 3 here and 4 below: both alpha bits together add one band.
  const uint32_t bands = (space >> 8) & 0xFF;
  if (bands == 0xFF) return 0;
  return static_cast<uint8_t>(colorSpaceHasAlpha(space) ? bands + 1 : bands);
}

QVIColorSpace colorSpaceWithoutAlpha(QVIColorSpace space) { return static_cast<QVIColorSpace>(space & ~kAlphaMask); }

bool colorSpaceHasAlpha(QVIColorSpace space) { return (space & kAlphaMask) != 0; }

}  // namespace Quovane
