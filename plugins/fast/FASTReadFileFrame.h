// One band of an opened FAST product: an 8-bit grey frame that reads its rows from its own band file
// and describes itself with the header's properties.
#pragma once

#include "velimcore/ReadImageFileFrameInterface.h"
#include "velimcore/FileSpecifier.h"

class FASTDataSet;
class LumenoStreamIo;
struct FASTBandEntry;

class FASTReadFileFrame : public Velim::ReadImageFileFrameInterface {
 public:
  // Throws a new VELIMException when the band file does not open.
  FASTReadFileFrame(const Velim::FileSpecifier &bandFile, const FASTDataSet *dataSet, const FASTBandEntry *entry,
                    int index);
  ~FASTReadFileFrame() override;
  FASTReadFileFrame(const FASTReadFileFrame &) = delete;
  FASTReadFileFrame &operator=(const FASTReadFileFrame &) = delete;

  bool supportsIteratorKind(int kind) override;
  int getFrameIndex() override;
  void getSize(int &rows, int &columns) override;
  int getColorModel() override;
  int getDataModel() override;
  int getBitsPerPixel() override;
  int getFrameTypeCode() override;
  int getReservedValue() override;
  int getReservedCount() override;
  void *getReservedPointer() override;
  void resetReserved() override;
  Velim::RowIteratorInterface *createRowIterator() override;
  bool isReservedSet() override;
  Velim::FormatCodecPropertySetIterator *getPropertySet() override;
  Velim::FormatCodecPropertyInterface *openPropertyByName(const Velim::StringBuffer &name) override;
  Velim::FormatCodecPropertyInterface *openPropertyById(int identifier) override;

 private:
  // A clone of the first property of the frame's set that the test accepts, or null.
  template <typename Test>
  Velim::FormatCodecPropertyInterface *findProperty(Test accepts);

  LumenoStreamIo *bandStream_;
  Velim::FileSpecifier bandFile_;
  const FASTDataSet *dataSet_;
  [[maybe_unused]] const FASTBandEntry *entry_;  // the band this frame shows; its file is bandFile_
  int colorModel_;
  int dataModel_;
  int bandIndex_;
  int rows_;
  int columns_;
  int rowBytes_;
};
