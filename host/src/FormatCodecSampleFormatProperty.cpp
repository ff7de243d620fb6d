/*
 * Keeps a sample format and a delivered sample format, which start out equal.
 */
#include "velimcore/FormatCodecSampleFormatProperty.h"

namespace Velim {

FormatCodecSampleFormatProperty::FormatCodecSampleFormatProperty(int format)
    : FormatCodecPropertyInterface(PropertySampleFormat), sampleFormat_(format), deliveredSampleFormat_(format) {
  // Replaces the codec-specific default from the base, so the property can be found by this
  // identifier.
  setIdentifier(PropertyIdSampleFormat);
}

FormatCodecSampleFormatProperty::~FormatCodecSampleFormatProperty() = default;

FormatCodecPropertyInterface *FormatCodecSampleFormatProperty::clone() const {
  return new FormatCodecSampleFormatProperty(*this);
}

}  // namespace Velim
