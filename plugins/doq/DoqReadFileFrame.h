// The one frame of a DOQ file: size and pixel layout from the keyword header, the property set built
// from it, and the row iterators. Borrows the read file's stream and correlation set.
#pragma once

#include <cstdint>

#include "DoqPixelLayout.h"
#include "velimcore/CorrelationPropertySetIterator.h"
#include "velimcore/ReadImageFileFrameInterface.h"
#include "LumenoStreamIo.h"

class DoqReadFileFrame : public Velim::ReadImageFileFrameInterface {
 public:
  // Reads the header and gives the host's external correlations of `correlations` the image size.
  DoqReadFileFrame(LumenoStreamIo *stream, int index, Velim::CorrelationPropertySetIterator *correlations);
  // False when a record of the header could not be read for a failure of the file: the frame's size and
  // layout may then not be the header's, and it is not handed out.
  bool headerRead() const { return !layout_.readFailed; }

  bool supportsIteratorKind(int kind) override;
  int getFrameIndex() override { return index_; }
  void getSize(int &rows, int &columns) override;
  int getColorModel() override { return layout_.colorModel; }
  int getDataModel() override { return layout_.dataModel; }
  int getBitsPerPixel() override;
  int getFrameTypeCode() override { return 3; }
  int getReservedValue() override { return 0; }
  int getReservedCount() override { return 0; }
  void *getReservedPointer() override { return nullptr; }
  void resetReserved() override {}
  // Grey frames and pixel-interleaved RGB frames of uncompressed 8-bit samples stored row by row from
  // the top, each from the left; null for any other layout and for a size whose delivered rows would
  // not fit the host's row length.
  Velim::RowIteratorInterface *createRowIterator() override;
  bool isReservedSet() override { return false; }
  Velim::FormatCodecPropertySetIterator *getPropertySet() override;
  Velim::FormatCodecPropertyInterface *openPropertyByName(const Velim::StringBuffer &name) override;
  Velim::FormatCodecPropertyInterface *openPropertyById(int identifier) override;

 private:
  void sizeExternalCorrelations();
  // A clone of the first property of the full set that `matches`, or null.
  template <class Match>
  Velim::FormatCodecPropertyInterface *openPropertyWhere(Match matches);

  LumenoStreamIo *stream_;
  Velim::CorrelationPropertySetIterator *correlations_;
  int index_;
  const DoqPixelLayout layout_;
};
