/*
 * A text value with a maximum, stored as given: the constructor doesn't measure or shorten the
 * text against it.
 */
#include "velimcore/FormatCodecStringProperty.h"

namespace Velim {

FormatCodecStringProperty::FormatCodecStringProperty(const StringBuffer &value, int maximum)
    : FormatCodecPropertyInterface(PropertyString), value_(value), maximum_(maximum) {}

FormatCodecStringProperty::~FormatCodecStringProperty() = default;

FormatCodecPropertyInterface *FormatCodecStringProperty::clone() const { return new FormatCodecStringProperty(*this); }

}  // namespace Velim
