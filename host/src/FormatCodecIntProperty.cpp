/*
 * An integer value with a minimum and maximum, stored as given without clamping the value or
 * checking the limits.
 */
#include "velimcore/FormatCodecIntProperty.h"

namespace Velim {

FormatCodecIntProperty::FormatCodecIntProperty(int value, int minimum, int maximum)
    : FormatCodecPropertyInterface(PropertyInt), value_(value), minimum_(minimum), maximum_(maximum) {}

FormatCodecIntProperty::~FormatCodecIntProperty() = default;

FormatCodecPropertyInterface *FormatCodecIntProperty::clone() const { return new FormatCodecIntProperty(*this); }

}  // namespace Velim
