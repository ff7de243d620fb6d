// What the test plug-ins' frames share: one frame of one grey pixel and no properties, whose row
// iterator each plug-in makes to do its own thing when the row is read.
#pragma once

#include "velimcore/velimcore.h"

class OnePixelRows : public Velim::RowIteratorInterface {
 public:
  int bytesPerRow() override { return 1; }
  bool nextRow() override { return true; }
  int numRows() override { return 1; }
  int numColumns() override { return 1; }
  bool beginRows() override { return true; }
  void endRows() override {}
};

class OnePixelFrame : public Velim::ReadImageFileFrameInterface {
 public:
  bool supportsIteratorKind(int kind) override { return kind == Velim::RowIteratorPlain; }
  int getFrameIndex() override { return 0; }
  void getSize(int &rows, int &columns) override { rows = columns = 1; }
  int getColorModel() override { return Velim::ColorModelGrey; }
  int getDataModel() override { return Velim::DataModelByte; }
  int getBitsPerPixel() override { return 8; }
  int getFrameTypeCode() override { return 0; }
  int getReservedValue() override { return 0; }
  int getReservedCount() override { return 0; }
  void *getReservedPointer() override { return nullptr; }
  void resetReserved() override {}
  bool isReservedSet() override { return false; }
  Velim::FormatCodecPropertySetIterator *getPropertySet() override { return nullptr; }
  Velim::FormatCodecPropertyInterface *openPropertyByName(const Velim::StringBuffer &) override { return nullptr; }
  Velim::FormatCodecPropertyInterface *openPropertyById(int) override { return nullptr; }
};
