// A row iterator over a rectangle of the frame; start and end are inclusive, row first.
#pragma once

#include "velimcore/RowIteratorInterface.h"

namespace Velim {

class VELIM_API SubRegionRowIteratorInterface : public RowIteratorInterface {
 public:
  ~SubRegionRowIteratorInterface() override;
  virtual void setFullRegion() = 0;
  virtual void setRegionStart(int row, int column) = 0;
  virtual void getRegionStart(int &row, int &column) = 0;
  virtual void setRegionEnd(int row, int column) = 0;
  virtual void getRegionEnd(int &row, int &column) = 0;
};

}  // namespace Velim
