// The deliverable's own module handle, recorded by DllMain when the library is loaded.
#pragma once

#include "win32layer.h"

HMODULE pluginModuleHandle();
void setPluginModuleHandle(HMODULE module);
