/*
 * Serves a DOQ frame to the host from the layout read once at construction. The size, the bits per
 * pixel and the choice of row iterator come from that layout, while the property set is built from
 * the stream again on each request. Lookups by name or identifier go through such a fresh set. The
 * host's correlation list is walked with its own cursor, so each pass begins with start() and
 * closes every property it opens.
 */
#include "DoqReadFileFrame.h"

#include <memory>
#include <string>

#include "DoqHeaderReader.h"
#include "DoqPropertyNames.h"
#include "DoqPropertySetBuilder.h"
#include "DoqRowIteratorGray.h"
#include "DoqRowIteratorRgbPixelInterleaved.h"
#include "HostCallGuard.h"
#include "PropertyAppend.h"
#include "velimcore/FormatCodecExternalCorrelation.h"

DoqReadFileFrame::DoqReadFileFrame(LumenoStreamIo *stream, int index,
                                   Velim::CorrelationPropertySetIterator *correlations)
    : stream_(stream), correlations_(correlations), index_(index), layout_(stream) {
  // Must come after layout_ is initialised, because the image size is taken from it.
  sizeExternalCorrelations();
}

void DoqReadFileFrame::sizeExternalCorrelations() {
  if (!correlations_) return;
  for (correlations_->start(); !correlations_->endOfList(); correlations_->step()) {
    Velim::FormatCodecPropertyInterface *property = correlations_->openProperty();
    // The cast gives null for other kinds of property, which are left unchanged but still closed
    // below.
    if (auto *external = dynamic_cast<Velim::FormatCodecExternalCorrelation *>(property)) {
      external->getSource().setImageSize(layout_.rows, layout_.columns);
      external->getSource().apply();
    }
    correlations_->closeProperty(property);
  }
}

bool DoqReadFileFrame::supportsIteratorKind(int kind) {
  return kind == Velim::RowIteratorPlain || kind == Velim::RowIteratorSubRegion;
}

void DoqReadFileFrame::getSize(int &rows, int &columns) {
  rows = layout_.rows;
  columns = layout_.columns;
}

// Bits of a delivered pixel, not a stored one: RGB is stored in 3 bytes but delivered in 4, hence
// 32. Any other colour model than RGB and grey gives 0.
int DoqReadFileFrame::getBitsPerPixel() {
  if (layout_.colorModel == Velim::ColorModelRGB) return 32;
  if (layout_.colorModel == Velim::ColorModelGrey) return 8;
  return 0;
}

Velim::RowIteratorInterface *DoqReadFileFrame::createRowIterator() {
  return PluginFrame::guardHostCall<Velim::RowIteratorInterface *>(nullptr, [&]() -> Velim::RowIteratorInterface * {
    // Sizes come from the file: an iterator exists only for a frame whose rows can be delivered.
    const int rows = layout_.rows, columns = layout_.columns;
    // kMostColumns is 2147483647 / 4 = 536870911: a row of that many 4-byte pixels takes
    // 2147483644 bytes, which still fits an int, and one more column would not.
    if (layout_.refusal != DoqPixelLayout::Delivered || rows <= 0 || columns <= 0 ||
        columns > DoqPixelLayout::kMostColumns)
      return nullptr;
    if (layout_.colorModel == Velim::ColorModelGrey)
      return new DoqRowIteratorGray(stream_, rows, columns, layout_.headerLength);
    // A delivered layout is either grey or RGB, so what is not grey here is RGB.
    return new DoqRowIteratorRgbPixelInterleaved(stream_, rows, columns, layout_.headerLength);
  });
}

Velim::FormatCodecPropertySetIterator *DoqReadFileFrame::getPropertySet() {
  return PluginFrame::guardHostCall<Velim::FormatCodecPropertySetIterator *>(
      nullptr, [&]() -> Velim::FormatCodecPropertySetIterator * {
        std::unique_ptr<DoqPropertySetIterator> set(buildDoqPropertySet(stream_));
        if (!set) return nullptr;
        if (correlations_) {
          for (correlations_->start(); !correlations_->endOfList(); correlations_->step()) {
            Velim::FormatCodecPropertyInterface *property = correlations_->openProperty();
            const auto *correlation = dynamic_cast<const Velim::FormatCodecCorrelation *>(property);
            // The host's valid correlations follow the properties built from the header, so a
            // lookup meets the header's own first.
            if (correlation && correlation->isValid()) PluginFrame::appendProperty(*set, *correlation);
            correlations_->closeProperty(property);
          }
        }
        return set.release();
      });
}

// Takes the first match in set order. The set is local and goes when this returns, so the caller
// gets a clone.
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

// Properties set up by flagDoqProperty share one identifier, so looking that one up gives the
// first property in the set that carries it.
Velim::FormatCodecPropertyInterface *DoqReadFileFrame::openPropertyById(int identifier) {
  return PluginFrame::guardHostCall<Velim::FormatCodecPropertyInterface *>(nullptr, [&] {
    return openPropertyWhere(
        [&](const Velim::FormatCodecPropertyInterface &p) { return p.getIdentifier() == identifier; });
  });
}
