#include "win32_module.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "LibraryLoad.h"
#include "win32_error.h"
#include "win32_resources.h"
#include "win32_text.h"

namespace {

// A module loaded as a data file has a distinct handle, so that GetProcAddress can refuse it: as on
// Windows, the dlopen handle (always aligned) with its lowest bit set.
const uintptr_t dataFileTag = 1;

bool isDataFile(HMODULE module) { return (reinterpret_cast<uintptr_t>(module) & dataFileTag) != 0; }

// The dlopen handle behind a module handle.
void *libraryOf(HMODULE module) { return reinterpret_cast<void *>(reinterpret_cast<uintptr_t>(module) & ~dataFileTag); }

// The POSIX form of a wide path, or empty when it is not well-formed.
std::string nativePath(LPCWSTR path) {
  std::string out;
  if (!win32WideToUtf8(path, out)) return std::string();
  for (char &c : out)
    if (c == '\\') c = '/';
  return out;
}

// A path the loader would open that leads to something else than a regular file: a FIFO, which the
// loader's open would wait on for a writer, a device, a socket or a folder. A bare name is searched
// for by the loader, not opened as it stands.
bool namesNoRegularFile(const std::string &native) {
  struct stat info;
  return native.find('/') != std::string::npos && stat(native.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

void *openLibrary(LPCWSTR path) {
  if (path == nullptr || *path == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string native = nativePath(path);
  Posix::LoadFailure failure;
  void *library = native.empty() || namesNoRegularFile(native)
                      ? nullptr
                      : Posix::loadLibrary(native.c_str(), RTLD_NOW | RTLD_LOCAL, failure);
  // As Windows tells a load that the memory left could not take.
  if (library == nullptr) SetLastError(failure.outOfMemory ? ERROR_NOT_ENOUGH_MEMORY : ERROR_MOD_NOT_FOUND);
  return library;
}

std::string lowerAscii(std::string text) {
  for (char &c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string fileNameOf(const std::string &path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct NameSearch {
  std::string wanted;
  std::string found;
};

int matchLoadedObject(struct dl_phdr_info *info, size_t, void *data) {
  auto *search = static_cast<NameSearch *>(data);
  if (info->dlpi_name == nullptr || *info->dlpi_name == 0) return 0;
  if (lowerAscii(fileNameOf(info->dlpi_name)) != search->wanted) return 0;
  search->found = info->dlpi_name;
  return 1;
}

// dlopen handles of objects already loaded, with the reference taken for the lookup given back.
HMODULE handleOfLoaded(const char *path) {
  void *library = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (library != nullptr) dlclose(library);
  return library;
}

}  // namespace

HMODULE LoadLibraryW(LPCWSTR path) { return openLibrary(path); }

HMODULE LoadLibraryExW(LPCWSTR path, HANDLE, DWORD flags) {
  void *library = openLibrary(path);
  if (library == nullptr || (flags & LOAD_LIBRARY_AS_DATAFILE) == 0) return library;
  return reinterpret_cast<HMODULE>(reinterpret_cast<uintptr_t>(library) | dataFileTag);
}

BOOL FreeLibrary(HMODULE module) {
  if (module == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return dlclose(libraryOf(module)) == 0 ? TRUE : FALSE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (module == nullptr || name == nullptr || isDataFile(module)) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void *address = dlsym(module, name);
  if (address == nullptr) SetLastError(ERROR_PROC_NOT_FOUND);
  return address;
}

HMODULE GetModuleHandleW(LPCWSTR name) {
  if (name == nullptr) return handleOfLoaded(nullptr);
  NameSearch search{lowerAscii(fileNameOf(nativePath(name))), std::string()};
  dl_iterate_phdr(matchLoadedObject, &search);
  HMODULE module = search.found.empty() ? nullptr : handleOfLoaded(search.found.c_str());
  if (module == nullptr) SetLastError(ERROR_MOD_NOT_FOUND);
  return module;
}

BOOL GetModuleHandleExW(DWORD flags, LPCWSTR nameOrAddress, HMODULE *module) {
  const DWORD supported = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  if (module == nullptr || flags != supported) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Dl_info info;
  *module = nullptr;
  if (dladdr(nameOrAddress, &info) != 0 && info.dli_fname != nullptr) *module = handleOfLoaded(info.dli_fname);
  if (*module == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  std::string path;
  struct link_map *map = nullptr;
  void *library = module ? libraryOf(module) : handleOfLoaded(nullptr);
  if (library != nullptr && dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr) path = map->l_name;
  if (path.empty()) {
    char exe[4096];
    // Only the program itself has an empty name in the link map.
    ssize_t length = library ? readlink("/proc/self/exe", exe, sizeof exe) : -1;
    if (length <= 0) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    path.assign(exe, static_cast<size_t>(length));
  }
  if (buffer == nullptr || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::u16string wide;
  if (!win32Utf8ToWide(path.c_str(), wide)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  if (wide.size() >= size) {
    wide.copy(buffer, size - 1);
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  wide.copy(buffer, wide.size());
  buffer[wide.size()] = 0;
  return static_cast<DWORD>(wide.size());
}

int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int capacity) {
  if (module == nullptr || buffer == nullptr || capacity <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  buffer[0] = 0;
  void *library = libraryOf(module);
  auto *table = static_cast<const VelimResourceString *>(dlsym(library, VELIM_RESOURCE_SYMBOL_TABLE));
  auto *count = static_cast<const unsigned *>(dlsym(library, VELIM_RESOURCE_SYMBOL_COUNT));
  if (table == nullptr || count == nullptr) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  for (unsigned i = 0; i < *count; ++i) {
    if (table[i].id != id || table[i].text == nullptr) continue;
    size_t length = std::char_traits<char16_t>::length(table[i].text);
    size_t copied = length < static_cast<size_t>(capacity - 1) ? length : static_cast<size_t>(capacity - 1);
    std::char_traits<char16_t>::copy(buffer, table[i].text, copied);
    buffer[copied] = 0;
    return static_cast<int>(copied);
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return 0;
}

void win32CallDllMain(Win32DllEntry entry, const void *addressInModule) {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     static_cast<LPCWSTR>(addressInModule), &self);
  entry(self, DLL_PROCESS_ATTACH, nullptr);
}
