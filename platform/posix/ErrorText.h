// The words for an errno in what velim and the kit say: the system's own, but for ENOMEM, a failed
// allocation, which is said "out of memory" as every other allocation that fails is.
#pragma once

#include <cerrno>
#include <cstring>

namespace Posix {

inline const char *errorText(int error) { return error == ENOMEM ? "out of memory" : std::strerror(error); }

}  // namespace Posix
