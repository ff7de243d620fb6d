/*
 * Base of the exclusive property sets, which starts with -1 as its selection, not a valid index.
 */
#include "velimcore/FormatCodecExclusivePropertySetInterface.h"

namespace Velim {

FormatCodecExclusivePropertySetInterface::FormatCodecExclusivePropertySetInterface()
    : FormatCodecPropertyInterface(PropertyExclusiveSet), selected_(-1) {}

FormatCodecExclusivePropertySetInterface::~FormatCodecExclusivePropertySetInterface() = default;

}  // namespace Velim
