// Export marker of the velimcore shared library: every class the plug-ins derive from, catch or
// dynamic_cast keeps default visibility, so that one typeinfo serves every shared object.
#pragma once

#define VELIM_API __attribute__((visibility("default")))
