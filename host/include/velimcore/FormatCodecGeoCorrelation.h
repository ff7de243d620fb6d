// A correlation taken from a format's own georeferencing.
#pragma once

#include "velimcore/FormatCodecCorrelation.h"

namespace Velim {

class VELIM_API FormatCodecGeoCorrelation : public FormatCodecCorrelation {
 public:
  FormatCodecGeoCorrelation();
  ~FormatCodecGeoCorrelation() override;
  FormatCodecPropertyInterface *clone() const override;
};

}  // namespace Velim
