/*
 * A correlation property that starts with unit scale, no rotation, unknown units and the valid
 * flag off.
 */
#include "velimcore/FormatCodecCorrelation.h"

namespace Velim {

FormatCodecCorrelation::FormatCodecCorrelation()
    : FormatCodecPropertyInterface(PropertyCorrelation),
      scale_(1.0, 1.0),
      rotation_(0),
      units_(UnitsUnknown),
      width_(0),
      height_(0),
      epsg_(0),
      epsgPresent_(false),
      valid_(false) {
  // Replaces the codec-specific identifier that the base constructor sets.
  setIdentifier(PropertyIdCorrelation);
}

FormatCodecCorrelation::~FormatCodecCorrelation() = default;

FormatCodecPropertyInterface *FormatCodecCorrelation::clone() const { return new FormatCodecCorrelation(*this); }

// There is no description to give at this level, so both calls return false and the buffer is left
// alone.
bool FormatCodecCorrelation::hasCoordinateSystemDescription() const { return false; }

bool FormatCodecCorrelation::getCoordinateSystemDescription(StringBuffer &) const { return false; }

}  // namespace Velim
