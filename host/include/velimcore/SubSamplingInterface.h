// A frame's second base when it delivers rows at reduced sizes: the reduced sizes around a wanted one.
#pragma once

#include "velimcore/Size.h"
#include "velimcore/VelimApi.h"

namespace Velim {

class VELIM_API SubSamplingInterface {
 public:
  virtual ~SubSamplingInterface();
  virtual bool getSubSampledSizes(Size full, Size wanted, Size &below, Size &above) = 0;
};

}  // namespace Velim
