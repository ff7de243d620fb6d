// The calling thread's last-error value, as GetLastError and SetLastError keep it.
#pragma once

#include "win32_types.h"

DWORD GetLastError();
void SetLastError(DWORD error);
