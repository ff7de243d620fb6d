// Finds the language resource library of a deliverable: "<module path without extension><abbrev>.dll",
// the abbreviation read from the registry value "LangAbbrev" under three keys in turn, then "enu".
#pragma once

#include "PluginExport.h"
#include "win32layer.h"

// The product's fixed key under HKEY_LOCAL_MACHINE, the second key looked at.
#define VELIM_PRODUCT_KEY u"Software\\Morvane\\Enablers\\Morvane Kestrin"
// The sibling library that knows the product's registry root, and its export
// UINT GetProductRegistryRootKey(WCHAR *buffer, ULONG capacity) under the platform's decorated name.
#define VELIM_SIBLING_LIBRARY u"Pellwick.dll"
#ifdef _WIN32
#define VELIM_SIBLING_ROOT_KEY_EXPORT "?GetProductRegistryRootKey@@YAIPEA_WK@Z"
#else
#define VELIM_SIBLING_ROOT_KEY_EXPORT "_Z25GetProductRegistryRootKeyPDsj"
#endif
typedef UINT (*GetProductRegistryRootKeyFunction)(WCHAR *buffer, ULONG capacity);

// A new array (the caller frees it with delete[]) holding the first candidate that loads, or null.
VELIM_EXPORT WCHAR *getResourceDLLName();
