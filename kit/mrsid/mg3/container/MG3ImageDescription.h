// What an MG3 image's Header packet and properties record say about it in the kit's terms: the colour
// space and sample type of its stored codes, its pixel, the record's background and no-data pixels, and
// the geo placement the record gives. The single-image reader and the decoder tool describe an image
// from it alike.
#pragma once

#include "QVIColorSpace.h"
#include "QVIGeoCoord.h"
#include "QVIPixel.h"
#include "QVISampleType.h"
#include "mg3/container/MG3ImageInfo.h"
#include "mg3/container/MG3ImageProperties.h"

namespace Quovane {

class MG3ImageDescription {
 public:
  // Both are borrowed and outlive the description; an image may come without a record.
  MG3ImageDescription(const MG3ImageInfo &info, const MG3ImageProperties *record);

  // QVI_COLORSPACE_INVALID and QVI_SAMPLE_INVALID for codes that the kit has no counterpart of.
  QVIColorSpace getColorSpace() const;
  QVISampleType getSampleType() const;
  // The image's bands in that colour space and sample type.
  QVIPixel getPixel() const;
  // The record's pixels; null when it holds none.
  const QVIPixel *getBackgroundPixel() const;
  const QVIPixel *getNoDataPixel() const;
  // When the record places the image: the origin and resolutions are the record's, with the y
  // resolution negative (rows run down) whatever sign it was stored with, and there is no rotation; a
  // coordinate-system text that geo carries stays. False, and geo as it was, otherwise.
  bool placeGeoCoord(QVIGeoCoord &geo) const;

 private:
  const MG3ImageInfo &info_;
  const MG3ImageProperties *record_;
};

}  // namespace Quovane
