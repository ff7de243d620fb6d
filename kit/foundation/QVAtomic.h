// Interlocked counter steps for the kit's reference counts; each answers the new value.
#pragma once

#include <cstdint>

#include "win32layer.h"

namespace Quovane {

inline int32_t atomicIncrement(volatile int32_t *counter) { return InterlockedIncrement(counter); }
inline int32_t atomicDecrement(volatile int32_t *counter) { return InterlockedDecrement(counter); }

}  // namespace Quovane
