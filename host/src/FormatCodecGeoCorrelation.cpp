/*
 * A correlation that adds no construction steps of its own; clone creates the derived type, so
 * nothing is sliced.
 */
#include "velimcore/FormatCodecGeoCorrelation.h"

namespace Velim {

FormatCodecGeoCorrelation::FormatCodecGeoCorrelation() = default;

FormatCodecGeoCorrelation::~FormatCodecGeoCorrelation() = default;

FormatCodecPropertyInterface *FormatCodecGeoCorrelation::clone() const { return new FormatCodecGeoCorrelation(*this); }

}  // namespace Velim
