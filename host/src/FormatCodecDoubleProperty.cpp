/*
 * A double value with a minimum and maximum, all stored as given: the constructor neither clamps
 * the value nor compares the limits.
 */
#include "velimcore/FormatCodecDoubleProperty.h"

namespace Velim {

FormatCodecDoubleProperty::FormatCodecDoubleProperty(double value, double minimum, double maximum)
    : FormatCodecPropertyInterface(PropertyDouble), value_(value), minimum_(minimum), maximum_(maximum) {}

FormatCodecDoubleProperty::~FormatCodecDoubleProperty() = default;

FormatCodecPropertyInterface *FormatCodecDoubleProperty::clone() const { return new FormatCodecDoubleProperty(*this); }

}  // namespace Velim
