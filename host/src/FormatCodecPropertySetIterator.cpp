/*
 * Base state of a property set iterator, which starts at position 0.
 */
#include "velimcore/FormatCodecPropertySetIterator.h"

namespace Velim {

FormatCodecPropertySetIterator::FormatCodecPropertySetIterator() : position_(0) {}

FormatCodecPropertySetIterator::~FormatCodecPropertySetIterator() = default;

}  // namespace Velim
