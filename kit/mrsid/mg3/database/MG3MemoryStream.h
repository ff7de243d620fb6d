// The standard memory stream for MG3 operations that stage bytes in memory, without letting the
// allocator's exception out of them.
#pragma once

#include "QVIOStreamInf.h"

namespace Quovane {

// An opened memory stream owned by the caller, or null when it cannot be made, which only memory that
// runs out keeps it from.
QVIOStreamInf *mg3NewMemoryStream();

}  // namespace Quovane
