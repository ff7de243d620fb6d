#include "DoqReadFileFrame.h"

#include <climits>
#include <memory>
#include <string>

#include "DoqHeaderReader.h"
#include "DoqPropertyNames.h"
#include "DoqPropertySetBuilder.h"
#include "DoqRowIteratorGray.h"
#include "DoqRowIteratorRgbPixelInterleaved.h"
#include "HostCallGuard.h"
#include "velimcore/FormatCodecExternalCorrelation.h"

namespace {

constexpr int kBandContentGrey = 1;
constexpr int kBandContentRgb = 14;
constexpr int kPixelInterleaved = 1;

}  // namespace

DoqReadFileFrame::DoqReadFileFrame(Velim::SeekableDataStreamInterface *stream, int index,
                                   Velim::CorrelationPropertySetIterator *correlations)
    : stream_(stream), correlations_(correlations), index_(index) {
  readHeader();
  sizeExternalCorrelations();
}

void DoqReadFileFrame::readHeader() {
  DoqHeaderReader header(stream_);
  int content = 0;
  const bool read = header.scan() && header.getSamplesAndLines(rows_, columns_) &&
                    header.getBitsPerPixel(bitsPerPixel_) && header.getBandContent(content) &&
                    header.getBandOrganization(bandOrganization_);
  // A frame whose header gives it no pixels has no size, never a negative one.
  if (rows_ <= 0 || columns_ <= 0) rows_ = columns_ = 0;
  if (!read) return;
  if (bitsPerPixel_ == 8) dataModel_ = Velim::DataModelByte;
  if (content == kBandContentGrey) {
    colorModel_ = Velim::ColorModelGrey;
  } else if (content == kBandContentRgb) {
    colorModel_ = Velim::ColorModelRGB;
    dataModel_ = Velim::DataModelRGBPixel;
  } else {
    colorModel_ = Velim::ColorModelOther;
  }
  headerLength_ = header.getHeaderLength();
  storedAsRowsRead_ = storedAsRowsRead(header);
}

bool DoqReadFileFrame::storedAsRowsRead(DoqHeaderReader &header) const {
  // One byte a sample: BITS_PER_PIXEL counts the bits of a sample, or of all three of an RGB pixel.
  const bool byteSamples = bitsPerPixel_ == 8 || (colorModel_ == Velim::ColorModelRGB && bitsPerPixel_ == 24);
  std::string order, compression;
  int compressionRecords = 0;
  const bool uncompressed = !header.countRecords(DOQ_COMPRESSION, compressionRecords) ||
                            (header.getCompression(compression) && compression == "NONE");
  return byteSamples && uncompressed && header.getRasterOrder(order) && order == "LEFT_RIGHT/TOP_BOTTOM";
}

void DoqReadFileFrame::sizeExternalCorrelations() {
  if (!correlations_) return;
  for (correlations_->start(); !correlations_->endOfList(); correlations_->step()) {
    Velim::FormatCodecPropertyInterface *property = correlations_->openProperty();
    if (auto *external = dynamic_cast<Velim::FormatCodecExternalCorrelation *>(property)) {
      external->getSource().setImageSize(rows_, columns_);
      external->getSource().apply();
    }
    correlations_->closeProperty(property);
  }
}

bool DoqReadFileFrame::supportsIteratorKind(int kind) {
  return kind == Velim::RowIteratorPlain || kind == Velim::RowIteratorSubRegion;
}

void DoqReadFileFrame::getSize(int &rows, int &columns) {
  rows = rows_;
  columns = columns_;
}

int DoqReadFileFrame::getBitsPerPixel() {
  if (colorModel_ == Velim::ColorModelRGB) return 32;
  if (colorModel_ == Velim::ColorModelGrey) return 8;
  return 0;
}

Velim::RowIteratorInterface *DoqReadFileFrame::createRowIterator() {
  // Sizes come from the file: an iterator exists only for a frame whose rows can be delivered.
  if (!storedAsRowsRead_ || rows_ <= 0 || columns_ <= 0 || columns_ > INT_MAX / 4) return nullptr;
  return PluginFrame::guardHostCall<Velim::RowIteratorInterface *>(nullptr, [&]() -> Velim::RowIteratorInterface * {
    if (colorModel_ == Velim::ColorModelGrey) return new DoqRowIteratorGray(stream_, rows_, columns_, headerLength_);
    if (colorModel_ == Velim::ColorModelRGB && bandOrganization_ == kPixelInterleaved)
      return new DoqRowIteratorRgbPixelInterleaved(stream_, rows_, columns_, headerLength_);
    return nullptr;
  });
}

Velim::FormatCodecPropertySetIterator *DoqReadFileFrame::getPropertySet() {
  return PluginFrame::guardHostCall<Velim::FormatCodecPropertySetIterator *>(nullptr, [&] {
    std::unique_ptr<DoqPropertySetIterator> set(buildDoqPropertySet(stream_));
    if (correlations_) {
      for (correlations_->start(); !correlations_->endOfList(); correlations_->step()) {
        Velim::FormatCodecPropertyInterface *property = correlations_->openProperty();
        const auto *correlation = dynamic_cast<const Velim::FormatCodecCorrelation *>(property);
        if (correlation && correlation->isValid()) set->appendProperty(*correlation);
        correlations_->closeProperty(property);
      }
    }
    return set.release();
  });
}

template <class Match>
Velim::FormatCodecPropertyInterface *DoqReadFileFrame::openPropertyWhere(Match matches) {
  std::unique_ptr<Velim::FormatCodecPropertySetIterator> set(getPropertySet());
  if (!set) return nullptr;
  for (set->start(); !set->endOfList(); set->step()) {
    Velim::FormatCodecPropertyInterface *property = set->openProperty();
    if (matches(*property)) return property->clone();
  }
  return nullptr;
}

Velim::FormatCodecPropertyInterface *DoqReadFileFrame::openPropertyByName(const Velim::StringBuffer &name) {
  return PluginFrame::guardHostCall<Velim::FormatCodecPropertyInterface *>(nullptr, [&] {
    return openPropertyWhere(
        [&](const Velim::FormatCodecPropertyInterface &p) { return doqStringsEqual(p.getName(), name); });
  });
}

Velim::FormatCodecPropertyInterface *DoqReadFileFrame::openPropertyById(int identifier) {
  return PluginFrame::guardHostCall<Velim::FormatCodecPropertyInterface *>(nullptr, [&] {
    return openPropertyWhere(
        [&](const Velim::FormatCodecPropertyInterface &p) { return p.getIdentifier() == identifier; });
  });
}
