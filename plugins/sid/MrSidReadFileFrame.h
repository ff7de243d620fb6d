// The one frame of a MrSID file: the image's size and pixel format, its row iterators, its properties
// and the power-of-two reduced sizes rows can be delivered at. Borrows the read file's reader and
// correlation set, so the host deletes it before the read file.
#pragma once

#include "QVIImageStage.h"
#include "velimcore/CorrelationPropertySetIterator.h"
#include "velimcore/ReadImageFileFrameInterface.h"
#include "velimcore/SubSamplingInterface.h"

class MrSidReadFileFrame : public Velim::ReadImageFileFrameInterface, public Velim::SubSamplingInterface {
 public:
  // Fixes the pixel format and gives the host's external correlations the image size.
  MrSidReadFileFrame(Quovane::QVIImageStage *reader, Velim::CorrelationPropertySetIterator *correlations);
  ~MrSidReadFileFrame() override;

  bool supportsIteratorKind(int kind) override;
  int getFrameIndex() override { return 0; }
  void getSize(int &rows, int &columns) override;
  int getColorModel() override { return colorModel_; }
  int getDataModel() override { return dataModel_; }
  // 8 grey, 16 grey, 24 RGB of one-byte samples; 64 for every layout that gets no row iterator.
  int getBitsPerPixel() override { return bitsPerPixel_; }
  int getFrameTypeCode() override { return 3; }
  int getReservedValue() override { return 0; }
  int getReservedCount() override { return 0; }
  void *getReservedPointer() override { return nullptr; }
  void resetReserved() override {}
  // Null for 64 bits per pixel and for an image that the decoder makes at no level; RGB rows come as
  // 4-byte pixels.
  Velim::RowIteratorInterface *createRowIterator() override;
  bool isReservedSet() override { return false; }
  Velim::FormatCodecPropertySetIterator *getPropertySet() override;
  Velim::FormatCodecPropertyInterface *openPropertyByName(const Velim::StringBuffer &) override { return nullptr; }
  Velim::FormatCodecPropertyInterface *openPropertyById(int identifier) override;
  // A wanted size of 0 or less in either component, or not below full in both, gives full; a size of one
  // level alone (full halved, the remainder dropped on both sides or kept on both) gives itself. No size
  // named has 0 rows or columns.
  bool getSubSampledSizes(Velim::Size full, Velim::Size wanted, Velim::Size &below, Velim::Size &above) override;

 private:
  void sizeExternalCorrelations();
  Velim::FormatCodecPropertyInterface *openCorrelation();

  Quovane::QVIImageStage *reader_;
  Velim::CorrelationPropertySetIterator *correlations_;
  int rows_, columns_;
  int colorModel_ = Velim::ColorModelOther, dataModel_ = Velim::DataModelOther, bitsPerPixel_ = 64;
};
