/*
 * Holds either a date or a version number, told apart by a flag that the constructor sets.
 */
#include "velimcore/FormatCodecDateProperty.h"

namespace Velim {

FormatCodecDateProperty::FormatCodecDateProperty(int year, int month, int day)
    : FormatCodecPropertyInterface(PropertyDate), year_(year), month_(month), day_(day), version_(false) {}

// Version 2.1 is stored as year 2, month 1 and day 0, so check version_ before reading the fields
// as a date.
FormatCodecDateProperty::FormatCodecDateProperty(int major, int minor)
    : FormatCodecPropertyInterface(PropertyDate), year_(major), month_(minor), day_(0), version_(true) {}

FormatCodecDateProperty::~FormatCodecDateProperty() = default;

FormatCodecPropertyInterface *FormatCodecDateProperty::clone() const { return new FormatCodecDateProperty(*this); }

}  // namespace Velim
