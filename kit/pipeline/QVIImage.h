// An image of the kit: describes itself (size, pixels, background, no-data, lookup table, dynamic range,
// geo placement, metadata, magnification range, file size). Every reader, filter and pipeline top is one.
#pragma once

#include "QVIColorSpace.h"
#include "QVIReferenceCountedObject.h"
#include "QVISampleType.h"
#include "QVStatus.h"

#include <cstdint>

namespace Quovane {

class QVIGeoCoord;
class QVIMetadataDatabase;
class QVIPixel;
class QVIPixelLookupTable;

class QVIImage : public QVIReferenceCountedObject {
 public:
  virtual uint32_t getWidth() = 0;
  virtual uint32_t getHeight() = 0;
  virtual QVStatusCode getSizeAtMagnification(double magnification, int32_t &width, int32_t &height) = 0;
  // Borrowed; null until the description is set.
  virtual const QVIPixel *getPixelProps() = 0;
  virtual const QVIPixel *getBackgroundPixel() = 0;
  virtual const QVIPixel *getNoDataPixel() = 0;
  virtual const QVIPixelLookupTable *getPixelLookupTable() = 0;
  virtual const QVIPixel *getMinDynamicRange() = 0;
  virtual const QVIPixel *getMaxDynamicRange() = 0;
  virtual const QVIGeoCoord *getGeoCoord() = 0;
  // True when the geo coordinate is the made-up default, not one read or set.
  virtual bool isDefaultGeoCoord() = 0;
  virtual QVIMetadataDatabase *getMetadata() = 0;
  virtual double getMinMagnification() = 0;
  virtual double getMaxMagnification() = 0;
  // Bytes of encoded data behind the image; -1 when unknown.
  virtual int64_t getFileSize() = 0;

  uint16_t getNumBands();
  QVIColorSpace getColorSpace();
  QVISampleType getDataType();
  // Width x height x bytes per pixel, in 64 bits.
  uint64_t getRawSize();
  bool isFullDynamicRange();
  // The geo position of anchor 1 (upper-left) to 9 (centre-right) of the whole image, rotation ignored;
  // (0, 0) for any other anchor.
  void getGeoPosition(int32_t anchor, double &x, double &y);
  // A new pixel owned by the caller (null when it cannot be allocated): the background pixel, or the
  // natural minimum (maximum for subtractive colour spaces), with an alpha band at its maximum.
  QVIPixel *createDefaultBackgroundPixel();
};

}  // namespace Quovane
