/*
 * Base of the inclusive property sets, which just passes its data type on to the property base.
 */
#include "velimcore/FormatCodecInclusivePropertySetInterface.h"

namespace Velim {

FormatCodecInclusivePropertySetInterface::FormatCodecInclusivePropertySetInterface()
    : FormatCodecPropertyInterface(PropertyInclusiveSet) {}

FormatCodecInclusivePropertySetInterface::~FormatCodecInclusivePropertySetInterface() = default;

}  // namespace Velim
