// The Windows services the system calls. On Windows this is the system header; elsewhere it is our own
// subset with the Windows names and meanings, one header per service area.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include "win32_types.h"
#include "win32_error.h"
#include "win32_module.h"
#include "win32_registry.h"
#include "win32_path.h"
#include "win32_file.h"
#include "win32_sync.h"
#include "win32_text.h"
#include "win32_system.h"
#include "win32_stdio.h"
#include "win32_lowio.h"
#endif
