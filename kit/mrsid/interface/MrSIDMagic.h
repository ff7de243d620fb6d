// The four bytes that open every MrSID file, of either generation; the version byte follows them.
#pragma once

#include <cstdint>

namespace Quovane {

inline constexpr uint8_t kMrSIDMagic[4] = {'m', 's', 'i', 'd'};

}  // namespace Quovane
