/*
 * Keeps its own copy of the message, independent of the caller's buffer.
 */
#include "velimcore/VELIMException.h"

namespace Velim {

VELIMException::VELIMException(const StringBuffer &message) : message_(message) {}

VELIMException::~VELIMException() = default;

}  // namespace Velim
