// The properties a MrSID frame offers of its own: its geo-correlation when the image is placed, then
// the sample format of a 16-bit grey image. The frame appends the host's correlations after them.
#pragma once

#include "QVIImage.h"
#include "velimcore/FormatCodecPropertySetIterator.h"

class MrSidPropertySetIterator : public Velim::FormatCodecPropertySetIterator {
 public:
  explicit MrSidPropertySetIterator(Quovane::QVIImage *reader);
  ~MrSidPropertySetIterator() override;

  // True for grey images of 16-bit unsigned samples, which carry the sample-format property.
  static bool hasSampleFormat(Quovane::QVIImage &reader);
};
