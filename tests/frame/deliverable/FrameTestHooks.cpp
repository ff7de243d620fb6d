// Test-only exports: the deliverable's own copy of the platform registry, which the tests fill, and
// the frame's string provider hook.
#include <string>
#include <vector>

#include "PluginExport.h"
#include "ResourceStrings.h"
#include "win32layer.h"

extern "C" VELIM_EXPORT void frameTestResetRegistry() { win32RegistryReset(); }

extern "C" VELIM_EXPORT void frameTestSetRegistryValue(const char16_t *key, const char16_t *name, DWORD type, const void *data,
                                            DWORD bytes) {
  win32RegistrySetValue(key, name, type, data, bytes);
}

extern "C" VELIM_EXPORT std::vector<std::u16string> frameTestOpenedKeys() { return win32RegistryOpenedKeys(); }

extern "C" VELIM_EXPORT void frameTestSetStringProvider(ResourceStringProvider *provider) { setResourceStringProvider(provider); }
