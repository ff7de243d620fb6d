#include "win32_module.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <mutex>
#include <set>
#include <string>

#include "win32_error.h"
#include "../../resources/ResourceTable.h"

namespace {

// A module loaded as a data file: a distinct handle, so that GetProcAddress can refuse it.
struct DataFileModule {
  void *library;
};

std::mutex dataFilesMutex;
std::set<const void *> &dataFiles() {
  static std::set<const void *> handles;
  return handles;
}

bool isDataFile(HMODULE module) {
  std::lock_guard<std::mutex> hold(dataFilesMutex);
  return dataFiles().count(module) != 0;
}

// The dlopen handle behind a module handle.
void *libraryOf(HMODULE module) { return isDataFile(module) ? static_cast<DataFileModule *>(module)->library : module; }

std::string toUtf8(const std::u16string &text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
    else if (cp >= 0xD800 && cp <= 0xDFFF)
      cp = 0xFFFD;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::u16string toUtf16(const std::string &text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || (extra > 0 && i + extra >= text.size())) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if (cp >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += extra + 1;
  }
  return out;
}

std::string nativePath(LPCWSTR path) {
  std::string out = toUtf8(path);
  for (char &c : out)
    if (c == '\\') c = '/';
  return out;
}

void *openLibrary(LPCWSTR path) {
  if (path == nullptr || *path == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  void *library = dlopen(nativePath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) SetLastError(ERROR_MOD_NOT_FOUND);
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

} // namespace

HMODULE LoadLibraryW(LPCWSTR path) { return openLibrary(path); }

HMODULE LoadLibraryExW(LPCWSTR path, HANDLE, DWORD flags) {
  void *library = openLibrary(path);
  if (library == nullptr || (flags & LOAD_LIBRARY_AS_DATAFILE) == 0) return library;
  auto *module = new DataFileModule{library};
  std::lock_guard<std::mutex> hold(dataFilesMutex);
  dataFiles().insert(module);
  return module;
}

BOOL FreeLibrary(HMODULE module) {
  if (module == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  void *library = module;
  {
    std::lock_guard<std::mutex> hold(dataFilesMutex);
    if (dataFiles().erase(module) != 0) {
      library = static_cast<DataFileModule *>(module)->library;
      delete static_cast<DataFileModule *>(module);
    }
  }
  return dlclose(library) == 0 ? TRUE : FALSE;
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
  std::u16string wide = toUtf16(path);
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
