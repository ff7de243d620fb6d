// The colour space of a pixel: family in the low byte, band count without alpha in the second byte
// (0xFF for any count), and the alpha variant in the bits 0x30000.
#pragma once

#include <cstdint>

namespace Quovane {

enum QVIColorSpace : uint32_t {
  QVI_COLORSPACE_INVALID = 0,
  QVI_COLORSPACE_GRAYSCALE = 0x0101,
  QVI_COLORSPACE_RGB = 0x0301,
  QVI_COLORSPACE_CMY = 0x0302,
  QVI_COLORSPACE_OTHER_3BAND = 0x0303,
  QVI_COLORSPACE_CMYK = 0x0402,
  QVI_COLORSPACE_OTHER_4BAND = 0x0403,
  QVI_COLORSPACE_MULTIBAND = 0xFF01,
  QVI_COLORSPACE_GRAYSCALE_ALPHA = 0x10101,
  QVI_COLORSPACE_GRAYSCALE_ALPHA2 = 0x30101,
  QVI_COLORSPACE_RGB_ALPHA = 0x10301,
  QVI_COLORSPACE_RGB_ALPHA2 = 0x30301,
  QVI_COLORSPACE_CMYK_ALPHA = 0x10402,
  QVI_COLORSPACE_CMYK_ALPHA2 = 0x30402
};

// 0 for a colour space of any band count.
uint8_t colorSpaceNumBands(QVIColorSpace space);
QVIColorSpace colorSpaceWithoutAlpha(QVIColorSpace space);
bool colorSpaceHasAlpha(QVIColorSpace space);

}  // namespace Quovane
