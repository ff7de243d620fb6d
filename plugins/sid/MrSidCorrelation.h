// The geo-correlation of a MrSID frame: the image's own placement handed to the host as the outer
// lower-left corner, unsigned resolutions and the x rotation term. Invalid, and unnamed, when the kit
// has no placement of the file's own for the image.
#pragma once

#include <cstdint>

#include "QVIImage.h"
#include "velimcore/FormatCodecCorrelation.h"

class MrSidCorrelation : public Velim::FormatCodecCorrelation {
 public:
  // Borrows the reader, which outlives every property made from it. Throws std::bad_alloc where memory
  // kept the image's coordinate-system text from the kit, as the placement would then be less than the
  // file gives.
  explicit MrSidCorrelation(Quovane::QVIImage *reader);
  MrSidCorrelation(const MrSidCorrelation &other) = default;
  ~MrSidCorrelation() override;
  Velim::FormatCodecPropertyInterface *clone() const override;

 private:
  Quovane::QVIImage *reader_;
  uint32_t height_ = 0, width_ = 0;
};
