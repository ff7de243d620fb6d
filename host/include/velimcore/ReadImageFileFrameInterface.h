// One frame (image) of a read file: size, pixel format, properties and row iterators.
// Every object it returns belongs to the host.
#pragma once

#include "velimcore/StringBuffer.h"

namespace Velim {

class FormatCodecPropertyInterface;
class FormatCodecPropertySetIterator;
class RowIteratorInterface;

// Row iterator kinds a frame may support. createRowIterator takes no kind: the host asks
// supportsIteratorKind and reaches the sub-region and sub-sampling operations by dynamic_cast.
enum RowIteratorKind { RowIteratorPlain = 0, RowIteratorSubRegion = 2, RowIteratorSubSampling = 3 };

// Colour models and data models as the frames report them.
enum ColorModel { ColorModelOther = 0, ColorModelRGB = 1, ColorModelGrey = 3 };
enum DataModel { DataModelNone = 0, DataModelByte = 1, DataModelWord = 2, DataModelRGBPixel = 3, DataModelOther = 4 };

class VELIM_API ReadImageFileFrameInterface {
 public:
  virtual ~ReadImageFileFrameInterface();
  virtual bool supportsIteratorKind(int kind) = 0;
  virtual int getFrameIndex() = 0;
  virtual void getSize(int &rows, int &columns) = 0;
  virtual int getColorModel() = 0;
  virtual int getDataModel() = 0;
  virtual int getBitsPerPixel() = 0;
  virtual int getFrameTypeCode() = 0;
  virtual int getReservedValue() = 0;
  virtual int getReservedCount() = 0;
  virtual void *getReservedPointer() = 0;
  virtual void resetReserved() = 0;
  virtual RowIteratorInterface *createRowIterator() = 0;
  virtual bool isReservedSet() = 0;
  virtual FormatCodecPropertySetIterator *getPropertySet() = 0;
  virtual FormatCodecPropertyInterface *openPropertyByName(const StringBuffer &name) = 0;
  virtual FormatCodecPropertyInterface *openPropertyById(int identifier) = 0;
};

}  // namespace Velim
