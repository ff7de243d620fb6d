/*
 * Holds an x and y pair as given and clones itself through its copy constructor.
 */
#include "velimcore/FormatCodecPointProperty.h"

namespace Velim {

FormatCodecPointProperty::FormatCodecPointProperty(double x, double y)
    : FormatCodecPropertyInterface(PropertyPoint), x_(x), y_(y) {}

FormatCodecPointProperty::~FormatCodecPointProperty() = default;

FormatCodecPropertyInterface *FormatCodecPointProperty::clone() const { return new FormatCodecPointProperty(*this); }

}  // namespace Velim
