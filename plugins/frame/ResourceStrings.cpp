#include "ResourceStrings.h"

#include <new>
#include <vector>

namespace {
WCHAR resourceDllPath[resourceDllPathCapacity];
HMODULE resourceModule = nullptr;
ResourceStringProvider *stringProvider = nullptr;

// LoadStringW's first buffer, in wide characters; doubled while a string fills it.
const int firstCapacity = 256;
// Resource strings are far shorter; this only bounds the doubling.
const int largestCapacity = 1 << 20;

void setEmptyText(Velim::StringBuffer &out) { out.set(1, "", Velim::StringBuffer::SingleByte); }
}  // namespace

void setResourceDllPath(const WCHAR *path) {
  if (resourceModule != nullptr) {
    FreeLibrary(resourceModule);
    resourceModule = nullptr;
  }
  int length = 0;
  if (path != nullptr)
    for (; length < resourceDllPathCapacity - 1 && path[length] != 0; ++length) resourceDllPath[length] = path[length];
  resourceDllPath[length] = 0;
}

void setResourceStringProvider(ResourceStringProvider *provider) { stringProvider = provider; }

bool loadResourceString(unsigned id, Velim::StringBuffer &out) {
  if (stringProvider != nullptr) {
    const int type = Velim::StringBuffer::defaultCharacterType();
    Velim::StringBuffer path(Velim::StringBuffer::bytesInString(resourceDllPath, type), resourceDllPath, type);
    return stringProvider->loadString(path, id, out);
  }
  // Without a stored path there is no library to open: a bare name would go through the search path.
  if (resourceModule == nullptr && resourceDllPath[0] != 0) {
    resourceModule = LoadLibraryExW(resourceDllPath, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    // A library that the memory left could not take fails the call that wanted the text, as memory,
    // rather than give it an empty text.
    if (resourceModule == nullptr && GetLastError() == ERROR_NOT_ENOUGH_MEMORY) throw std::bad_alloc();
  }
  if (resourceModule == nullptr) {
    setEmptyText(out);
    return false;
  }
  std::vector<WCHAR> text(firstCapacity);
  int length = LoadStringW(resourceModule, id, text.data(), static_cast<int>(text.size()));
  while (length == static_cast<int>(text.size()) - 1 && static_cast<int>(text.size()) < largestCapacity) {
    text.assign(text.size() * 2, 0);
    length = LoadStringW(resourceModule, id, text.data(), static_cast<int>(text.size()));
  }
  out.set(2 * (length + 1), text.data(), Velim::StringBuffer::Wide);
  return true;
}
