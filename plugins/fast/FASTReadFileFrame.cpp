/*
 * Opens one band file and keeps its stream until the frame is destroyed. Row iterators made here
 * read through that same stream without owning it, so they must not be used once the frame is
 * gone. dataSet_ is borrowed too and must outlive the frame. Properties are not cached: a lookup
 * builds a fresh set and scans it. Calls that build objects run through guardHostCall, so whatever
 * they throw ends as null.
 */
#include "FASTReadFileFrame.h"

#include <memory>

#include "FASTDataSet.h"
#include "FASTFormatCodec.h"
#include "FASTPropertySetIterator.h"
#include "FASTRowIterator.h"
#include "HostCallGuard.h"
#include "LumenoStreamFunctions.h"
#include "velimcore/AsciiStringBuffer.h"
#include "velimcore/VELIMException.h"

FASTReadFileFrame::FASTReadFileFrame(const Velim::FileSpecifier &bandFile, const FASTDataSet *dataSet,
                                     const FASTBandEntry *entry, int index)
    : bandStream_(nullptr),
      bandFile_(bandFile),
      dataSet_(dataSet),
      entry_(entry),
      colorModel_(0),
      dataModel_(0),
      bandIndex_(index),
      rows_(0),
      columns_(0),
      rowBytes_(0) {
  bandStream_ = openReadStream(bandFile_);
  // The destructor does not run when a constructor throws; that loses nothing here, since the
  // stream is null and no other handle has been taken.
  if (!bandStream_) throw new Velim::VELIMException(Velim::AsciiStringBuffer("This frame can't be opened."));
  colorModel_ = Velim::ColorModelGrey;
  dataModel_ = Velim::DataModelByte;
  dataSet_->getSize(rows_, columns_);
  // One byte per pixel and no padding: a band of 7000 columns has rows 7000 bytes apart in the
  // file, and the iterator uses this value as its stride.
  rowBytes_ = columns_;
}

FASTReadFileFrame::~FASTReadFileFrame() { closeStream(bandStream_); }

bool FASTReadFileFrame::supportsIteratorKind(int kind) {
  return kind == Velim::RowIteratorPlain || kind == Velim::RowIteratorSubRegion;
}

int FASTReadFileFrame::getFrameIndex() { return bandIndex_; }

void FASTReadFileFrame::getSize(int &rows, int &columns) {
  rows = rows_;
  columns = columns_;
}

int FASTReadFileFrame::getColorModel() { return colorModel_; }

int FASTReadFileFrame::getDataModel() { return dataModel_; }

int FASTReadFileFrame::getBitsPerPixel() { return 8; }

int FASTReadFileFrame::getFrameTypeCode() { return 3; }

int FASTReadFileFrame::getReservedValue() { return 0; }

int FASTReadFileFrame::getReservedCount() { return 0; }

void *FASTReadFileFrame::getReservedPointer() { return nullptr; }

void FASTReadFileFrame::resetReserved() {}

Velim::RowIteratorInterface *FASTReadFileFrame::createRowIterator() {
  return PluginFrame::guardHostCall<Velim::RowIteratorInterface *>(
      nullptr, [&] { return new FASTRowIterator_8_8(bandStream_, rows_, columns_, rowBytes_); });
}

bool FASTReadFileFrame::isReservedSet() { return false; }

Velim::FormatCodecPropertySetIterator *FASTReadFileFrame::getPropertySet() {
  return PluginFrame::guardHostCall<Velim::FormatCodecPropertySetIterator *>(
      nullptr, [&] { return buildFASTPropertySet(bandFile_, dataSet_, bandIndex_); });
}

template <typename Test>
Velim::FormatCodecPropertyInterface *FASTReadFileFrame::findProperty(Test accepts) {
  // Owning the set here frees it on every way out, also when the test throws.
  std::unique_ptr<Velim::FormatCodecPropertySetIterator> set(getPropertySet());
  // getPropertySet has its own guard, so a failed build arrives as null rather than as an
  // exception, with its error code already set for the outer guard to keep.
  if (!set) return nullptr;
  for (set->start(); !set->endOfList(); set->step()) {
    Velim::FormatCodecPropertyInterface *property = set->openProperty();
    const bool match = property && accepts(*property);
    set->closeProperty(property);
    if (match) return property->clone();
  }
  return nullptr;
}

// Null is also the failure answer of the guard, so a name that no property bears is told to the
// host as a failed call, with ERROR_INVALID_DATA unless the search met another code.
Velim::FormatCodecPropertyInterface *FASTReadFileFrame::openPropertyByName(const Velim::StringBuffer &name) {
  return PluginFrame::guardHostCall<Velim::FormatCodecPropertyInterface *>(nullptr, [&] {
    return findProperty([&](const Velim::FormatCodecPropertyInterface &property) {
      return FASTFormatCodec::stringsEqual(property.getName(), name);
    });
  });
}

Velim::FormatCodecPropertyInterface *FASTReadFileFrame::openPropertyById(int identifier) {
  return PluginFrame::guardHostCall<Velim::FormatCodecPropertyInterface *>(nullptr, [&] {
    return findProperty(
        [&](const Velim::FormatCodecPropertyInterface &property) { return property.getIdentifier() == identifier; });
  });
}
