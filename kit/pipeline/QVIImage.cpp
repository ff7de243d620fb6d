/*
 * Derives answers about an image from its virtual getters, so readers, filters and pipeline tops
 * share them. Nothing is cached: each call asks the getters again and follows later changes to the
 * description. The pixel-based answers fall back to zero, an invalid value or false while no pixel
 * description is set.
 */
#include "QVIImage.h"

#include "QVIGeoCoord.h"
#include "QVIPixel.h"
#include "QVUtilException.h"

#include <new>

namespace Quovane {

uint16_t QVIImage::getNumBands() {
  const QVIPixel *pixel = getPixelProps();
  return pixel ? pixel->getNumBands() : 0;
}

QVIColorSpace QVIImage::getColorSpace() {
  const QVIPixel *pixel = getPixelProps();
  return pixel ? pixel->getColorSpace() : QVI_COLORSPACE_INVALID;
}

QVISampleType QVIImage::getDataType() {
  const QVIPixel *pixel = getPixelProps();
  return pixel ? pixel->getDataType() : QVI_SAMPLE_INVALID;
}

uint64_t QVIImage::getRawSize() {
  const QVIPixel *pixel = getPixelProps();
  // The width is widened first, so the product is formed in 64 bits: 70000 x 70000 pixels of 3
  // bytes give 14,700,000,000, which 32 bits could not hold.
  return pixel ? uint64_t(getWidth()) * getHeight() * pixel->getNumBytes() : 0;
}

// True when each band's minimum and maximum are the natural limits of their sample type. Types
// outside the switch answer false even at their limits.
bool QVIImage::isFullDynamicRange() {
  const QVIPixel *minimum = getMinDynamicRange();
  const QVIPixel *maximum = getMaxDynamicRange();
  const QVIPixel *pixel = getPixelProps();
  if (!minimum || !maximum || !pixel) return false;
  switch (minimum->getDataType()) {
    case QVI_SAMPLE_UINT8:
    case QVI_SAMPLE_SINT8:
    case QVI_SAMPLE_UINT16:
    case QVI_SAMPLE_SINT16:
    case QVI_SAMPLE_FLOAT32:
      break;
    default:
      return false;
  }
  for (uint16_t b = 0; b < pixel->getNumBands(); ++b) {
    const QVISample *low = minimum->getSample(b);
    const QVISample *high = maximum->getSample(b);
    if (!low || !high || !low->isMinValue() || !high->isMaxValue()) return false;
  }
  return true;
}

void QVIImage::getGeoPosition(int32_t anchor, double &x, double &y) {
  x = 0.0;
  y = 0.0;
  const QVIGeoCoord *geo = getGeoCoord();
  if (!geo || anchor < 1 || anchor > 9) return;
  // Positions run from the first pixel to the last, hence one step fewer than there are pixels.
  // With width 101, x 1000 and resolution 2, dx is 200, and anchor 2 lies at 1000 + 200 x 0.5 =
  // 1100.
  const double dx = (double(getWidth()) - 1.0) * geo->getXRes();
  const double dy = (double(getHeight()) - 1.0) * geo->getYRes();
  // Column and row fractions of the nine anchors, in anchor order.
  static const double across[9] = {0, 0.5, 1, 0, 0.5, 1, 0, 0.5, 1};
  // The anchors run along the top row, then the bottom row, then the middle, so 4 is lower-left
  // and 7 is centre-left.
  static const double down[9] = {0, 0, 0, 1, 1, 1, 0.5, 0.5, 0.5};
  x = geo->getX() + dx * across[anchor - 1];
  y = geo->getY() + dy * down[anchor - 1];
}

QVIPixel *QVIImage::createDefaultBackgroundPixel() {
  try {
    // An existing background is copied as it stands; its alpha band is not raised to the maximum.
    if (const QVIPixel *background = getBackgroundPixel()) return new (std::nothrow) QVIPixel(*background);
    const QVIPixel *props = getPixelProps();
    if (!props) return nullptr;
    QVIPixel *pixel = new (std::nothrow) QVIPixel(*props);
    if (!pixel) return nullptr;
    // Alpha is stripped for the comparison so that a CMYK image with alpha takes the same branch
    // as one without.
    const QVIColorSpace space = colorSpaceWithoutAlpha(pixel->getColorSpace());
    if (space == QVI_COLORSPACE_CMYK || space == QVI_COLORSPACE_CMY)
      pixel->setSampleValuesToMax();
    else
      pixel->setSampleValuesToMin();
    // Must follow the branch above, which sets the alpha band along with the others. Alpha is
    // taken to be the last band, so 8-bit RGBA gives 0, 0, 0, 255.
    if (colorSpaceHasAlpha(pixel->getColorSpace()) && pixel->getNumBands() > 0)
      pixel->getSample(uint16_t(pixel->getNumBands() - 1))->setValueToMax();
    return pixel;
  } catch (const QVUtilException &) {
    return nullptr;
  }
}

}  // namespace Quovane
