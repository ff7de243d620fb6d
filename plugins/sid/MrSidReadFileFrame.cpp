#include "MrSidReadFileFrame.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "Light_MutexHolder.h"
#include "MrSidCorrelation.h"
#include "MrSidHostCall.h"
#include "MrSidLevels.h"
#include "MrSidPropertySetIterator.h"
#include "MrSidRowIteratorUC.h"
#include "MrSidSampleFormat.h"
#include "PropertyAppend.h"
#include "QVIPixel.h"
#include "velimcore/FormatCodecExternalCorrelation.h"

using namespace Quovane;

namespace {

int hostInt(uint32_t value) { return static_cast<int>(std::min<uint32_t>(value, INT_MAX)); }

// Walks the host's set in its order, calling `visit` for each property of class Property.
template <class Property, class Visit>
void visitProperties(Velim::FormatCodecPropertySetIterator &set, Visit visit) {
  for (set.start(); !set.endOfList(); set.step()) {
    Velim::FormatCodecPropertyInterface *property = set.openProperty();
    if (auto *wanted = dynamic_cast<Property *>(property)) visit(*wanted);
    set.closeProperty(property);
  }
}

// The size named for a level: the remainder dropped, unless that leaves no rows or columns; then kept,
// so that every size named is one the row iterator delivers.
Velim::Size named(Velim::Size full, int level) {
  const Velim::Size dropped = mrSidLevelSize(full, level, false);
  return dropped.columns > 0 && dropped.rows > 0 ? dropped : mrSidLevelSize(full, level, true);
}

}  // namespace

MrSidReadFileFrame::MrSidReadFileFrame(QVIImageStage *reader, Velim::CorrelationPropertySetIterator *correlations)
    : reader_(reader),
      correlations_(correlations),
      rows_(hostInt(reader->getHeight())),
      columns_(hostInt(reader->getWidth())) {
  const QVIColorSpace space = reader_->getColorSpace();
  const QVISampleType type = reader_->getDataType();
  const uint16_t bands = reader_->getNumBands();
  if (space == QVI_COLORSPACE_GRAYSCALE && bands == 1 && type == QVI_SAMPLE_UINT8) {
    colorModel_ = Velim::ColorModelGrey;
    dataModel_ = Velim::DataModelByte;
    bitsPerPixel_ = 8;
  } else if (space == QVI_COLORSPACE_GRAYSCALE && bands == 1 && type == QVI_SAMPLE_UINT16) {
    dataModel_ = Velim::DataModelWord;
    bitsPerPixel_ = 16;
  } else if (space == QVI_COLORSPACE_RGB && bands == 3 &&
             (sampleTypeNumBytes(type) == 1 || type == QVI_SAMPLE_UINT16)) {
    // The delivered 4-byte pixels hold one byte per band: 16-bit samples give their high byte. Other
    // wider samples are not delivered.
    colorModel_ = Velim::ColorModelRGB;
    dataModel_ = Velim::DataModelRGBPixel;
    bitsPerPixel_ = 24;
  }
  if (correlations_) sizeExternalCorrelations();
}

MrSidReadFileFrame::~MrSidReadFileFrame() = default;

void MrSidReadFileFrame::sizeExternalCorrelations() {
  visitProperties<Velim::FormatCodecExternalCorrelation>(*correlations_, [&](auto &correlation) {
    correlation.getSource().setImageSize(rows_, columns_);
    correlation.getSource().apply();
  });
}

bool MrSidReadFileFrame::supportsIteratorKind(int kind) {
  return kind == Velim::RowIteratorPlain || kind == Velim::RowIteratorSubRegion ||
         kind == Velim::RowIteratorSubSampling;
}

void MrSidReadFileFrame::getSize(int &rows, int &columns) {
  rows = rows_;
  columns = columns_;
}

Velim::RowIteratorInterface *MrSidReadFileFrame::createRowIterator() {
  return guardSidCall<Velim::RowIteratorInterface *>(nullptr, [&]() -> Velim::RowIteratorInterface * {
    // Pixels of no delivered kind, and an image that the decoder makes at no level, give no rows.
    if (bitsPerPixel_ == 64 || !mrSidDecodesFullSize(*reader_)) return nullptr;
    const Light_MutexHolder hold;
    const int delivered = bitsPerPixel_ == 24 ? 32 : bitsPerPixel_;
    return new MrSidRowIteratorUC(reader_, rows_, columns_, delivered);
  });
}

Velim::FormatCodecPropertySetIterator *MrSidReadFileFrame::getPropertySet() {
  return guardSidCall<Velim::FormatCodecPropertySetIterator *>(nullptr, [&] {
    auto set = std::make_unique<MrSidPropertySetIterator>(reader_);
    if (correlations_) {
      visitProperties<Velim::FormatCodecCorrelation>(*correlations_, [&](auto &correlation) {
        if (correlation.isValid()) PluginFrame::appendProperty(*set, correlation);
      });
    }
    return set.release();
  });
}

Velim::FormatCodecPropertyInterface *MrSidReadFileFrame::openCorrelation() {
  auto own = std::make_unique<MrSidCorrelation>(reader_);
  if (own->isValid()) return own.release();
  Velim::FormatCodecPropertyInterface *first = nullptr;
  if (correlations_) {
    visitProperties<Velim::FormatCodecCorrelation>(*correlations_, [&](auto &correlation) {
      if (!first && correlation.isValid()) first = correlation.clone();
    });
  }
  return first;
}

Velim::FormatCodecPropertyInterface *MrSidReadFileFrame::openPropertyById(int identifier) {
  return guardSidCall<Velim::FormatCodecPropertyInterface *>(nullptr, [&]() -> Velim::FormatCodecPropertyInterface * {
    if (identifier == Velim::PropertyIdCorrelation) return openCorrelation();
    if (identifier == Velim::PropertyIdSampleFormat && MrSidPropertySetIterator::hasSampleFormat(*reader_))
      return new MrSidSampleFormat(0);
    return nullptr;
  });
}

bool MrSidReadFileFrame::getSubSampledSizes(Velim::Size full, Velim::Size wanted, Velim::Size &below,
                                            Velim::Size &above) {
  return guardSidCall(false, [&] {
    below = above = full;
    // A wanted size of 0 or less has no ratio to full, and none that a reduction could meet.
    if (wanted.columns <= 0 || wanted.rows <= 0 || wanted.columns >= full.columns || wanted.rows >= full.rows)
      return true;
    const int levels = mrSidLevelCount(*reader_);
    // A size of one level alone is delivered from that level as it is.
    if (mrSidLevelOfSize(full, wanted, levels) >= 0) {
      below = above = wanted;
      return true;
    }
    const double ratio = double(full.rows) / double(wanted.rows);
    for (int level = 0; level <= levels; ++level) {
      const double scale = std::ldexp(1.0, level);
      if (ratio == scale) {
        below = above = wanted;
        return true;
      }
      // The ratio exceeds 1 here, so this happens from level 1 on.
      if (ratio < scale) {
        below = named(full, level);
        above = named(full, level - 1);
        return true;
      }
    }
    below = above = named(full, levels);
    return true;
  });
}
