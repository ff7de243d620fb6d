// The shell's path helpers on wide paths; both separators, '\' and '/', end a path component.
#pragma once

#include "win32_types.h"

// The extension of the last component (from its last '.'), or the terminator when it has none.
LPWSTR PathFindExtensionW(LPWSTR path);
// Cuts the extension off the last component, in place.
void PathRemoveExtensionW(LPWSTR path);
