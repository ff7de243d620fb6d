/*
 * Holds the handle that the resource lookup needs; null until set.
 */
#include "PluginModule.h"

namespace {
HMODULE moduleHandle = nullptr;
}

HMODULE pluginModuleHandle() { return moduleHandle; }

void setPluginModuleHandle(HMODULE module) { moduleHandle = module; }
