// Delivers a frame's rows in order: beginRows, then readRow and nextRow per row, then endRows.
#pragma once

#include "velimcore/VelimApi.h"

namespace Velim {

class RowBuffer;

class VELIM_API RowIteratorInterface {
 public:
  virtual ~RowIteratorInterface();
  virtual int bytesPerRow() = 0;
  virtual bool readRow(RowBuffer &row) = 0;
  virtual bool nextRow() = 0;
  virtual int numRows() = 0;
  virtual int numColumns() = 0;
  virtual bool beginRows() = 0;
  virtual void endRows() = 0;
};

}  // namespace Velim
