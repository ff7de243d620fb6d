#include "ResourceLibraryLookup.h"

#include <cstring>
#include <new>
#include <string>

#include "HostCallGuard.h"
#include "PluginModule.h"

namespace {

const DWORD moduleNameCapacity = 520;
const ULONG rootKeyCapacity = 1024;
// Longest candidate path, in characters.
const size_t longestCandidate = 259;
const int longestAbbreviation = 3;

bool isAsciiLetter(WCHAR c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The deliverable's path without its extension, or empty when it cannot be had whole.
std::u16string moduleBase() {
  WCHAR path[moduleNameCapacity];
  DWORD length = GetModuleFileNameW(pluginModuleHandle(), path, moduleNameCapacity);
  if (length == 0 || length >= moduleNameCapacity) return std::u16string();
  PathRemoveExtensionW(path);
  return path;
}

// The product's registry root followed by a backslash, as the already loaded sibling library
// reports it; empty without the sibling.
std::u16string registryRoot() {
  HMODULE sibling = GetModuleHandleW(VELIM_SIBLING_LIBRARY);
  if (sibling == nullptr) return std::u16string();
  auto rootKey =
      reinterpret_cast<GetProductRegistryRootKeyFunction>(GetProcAddress(sibling, VELIM_SIBLING_ROOT_KEY_EXPORT));
  if (rootKey == nullptr) return std::u16string();
  WCHAR text[rootKeyCapacity] = {};
  if (rootKey(text, rootKeyCapacity) == 0) return std::u16string();
  text[rootKeyCapacity - 1] = 0;
  return std::u16string(text) + u'\\';
}

// "LangAbbrev" of the key: one to three ASCII letters, or empty (skip the key). The buffer holds the
// 8 bytes the value may have plus a terminator of our own, since the registry adds none.
std::u16string languageAbbreviation(HKEY key) {
  WCHAR value[longestAbbreviation + 2] = {};
  DWORD bytes = (longestAbbreviation + 1) * sizeof(WCHAR);
  if (RegQueryValueExW(key, u"LangAbbrev", nullptr, nullptr, reinterpret_cast<LPBYTE>(value), &bytes) != ERROR_SUCCESS)
    return std::u16string();
  value[bytes / sizeof(WCHAR)] = 0;
  std::u16string abbreviation(value);
  if (abbreviation.empty() || abbreviation.size() > static_cast<size_t>(longestAbbreviation)) return std::u16string();
  for (WCHAR c : abbreviation)
    if (!isAsciiLetter(c)) return std::u16string();
  return abbreviation;
}

// A candidate is accepted when it maps as a data file; it is freed again at once. One that the memory
// left could not take is no answer of whether it loads: the lookup fails, as memory.
bool loads(const std::u16string &candidate) {
  if (candidate.size() > longestCandidate) return false;
  HMODULE library = LoadLibraryExW(candidate.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (library == nullptr && GetLastError() == ERROR_NOT_ENOUGH_MEMORY) throw std::bad_alloc();
  if (library == nullptr) return false;
  FreeLibrary(library);
  return true;
}

// The candidate named by the key's abbreviation when it loads, else empty.
std::u16string candidateUnder(const std::u16string &keyPath, const std::u16string &base) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::u16string();
  std::u16string abbreviation = languageAbbreviation(key);
  RegCloseKey(key);
  if (abbreviation.empty()) return std::u16string();
  std::u16string candidate = base + abbreviation + u".dll";
  return loads(candidate) ? candidate : std::u16string();
}

WCHAR *newTextArray(const std::u16string &text) {
  auto *array = new WCHAR[text.size() + 1];
  std::memcpy(array, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  return array;
}

}  // namespace

WCHAR *getResourceDLLName() {
  return PluginFrame::guardHostCall<WCHAR *>(nullptr, []() -> WCHAR * {
    std::u16string base = moduleBase();
    if (base.empty()) return nullptr;
    std::u16string root = registryRoot();
    const std::u16string keys[] = {root + u"Add-Ons\\Tessaline", VELIM_PRODUCT_KEY, root};
    for (const std::u16string &key : keys) {
      std::u16string candidate = candidateUnder(key, base);
      if (!candidate.empty()) return newTextArray(candidate);
    }
    std::u16string fallback = base + u"enu.dll";
    return loads(fallback) ? newTextArray(fallback) : nullptr;
  });
}
