// A sub-region row iterator that can also deliver a reduced size of its region.
#pragma once

#include "velimcore/Size.h"
#include "velimcore/SubRegionRowIteratorInterface.h"

namespace Velim {

class VELIM_API SubSamplingRowIteratorInterface : public SubRegionRowIteratorInterface {
 public:
  ~SubSamplingRowIteratorInterface() override;
  virtual void setSubSampledSize(Size wanted) = 0;
  virtual void clearSubSampling() = 0;
  virtual int bytesPerSubSampledRow() = 0;
};

}  // namespace Velim
