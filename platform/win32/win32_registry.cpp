/*
 * Keeps a registry in process memory and answers key and value queries from it. One store holds a
 * set of key paths and a map of values per key, both indexed by lower-cased names, so lookups are
 * plain finds. The open, query and setter calls take the store's mutex and then run the one-time
 * load; the helpers ending in Locked rely on that lock being held. An open key carries just its
 * path, so a query looks the value up afresh and sees what was set after the open.
 */
#include "win32_registry.h"

#include "Interrupted.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "win32_error.h"
#include "win32_testseams.h"
#include "win32_text.h"

namespace {

struct StoredValue {
  DWORD type;
  std::vector<BYTE> bytes;
};

// An open key: its normalised path ("" for the root itself).
struct OpenKey {
  std::u16string path;
};

// The set of keys holds the root's empty path from the start, so opening the root succeeds with no
// file loaded.
struct Store {
  std::mutex mutex;
  bool loaded = false;
  std::set<std::u16string> keys{u""};
  std::map<std::u16string, std::map<std::u16string, StoredValue>> values;
};

Store &store() {
  static Store instance;
  return instance;
}

char16_t lowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

std::u16string lowered(const std::u16string &text) {
  std::u16string out(text);
  for (char16_t &c : out) c = lowerAscii(c);
  return out;
}

// Lower-cased, '/' read as '\', no empty components.
std::u16string normalisedKey(const std::u16string &path) {
  std::u16string out;
  std::u16string component;
  // Ends a component; an empty one adds nothing, so leading, doubled and trailing separators
  // vanish: "\Software//Foo\" becomes "software\foo".
  auto flush = [&] {
    if (component.empty()) return;
    if (!out.empty()) out += u'\\';
    out += lowered(component);
    component.clear();
  };
  for (char16_t c : path) {
    if (c == u'\\' || c == u'/')
      flush();
    else
      component += c;
  }
  flush();
  return out;
}

std::u16string joinKeys(const std::u16string &base, const std::u16string &sub) {
  if (base.empty()) return sub;
  if (sub.empty()) return base;
  return base + u'\\' + sub;
}

// The key and every key above it exist.
void addKeyLocked(Store &s, const std::u16string &key) {
  // For "a\b" the first pass finds the separator at 1 and inserts "a"; the next search starts at
  // 2, finds none and inserts the whole key, as substr takes npos to mean the rest.
  for (size_t at = 0;; ++at) {
    at = key.find(u'\\', at);
    s.keys.insert(key.substr(0, at));
    if (at == std::u16string::npos) break;
  }
}

void setValueLocked(Store &s, const std::u16string &keyPath, const std::u16string &name, DWORD type, const void *data,
                    DWORD bytes) {
  std::u16string key = normalisedKey(keyPath);
  addKeyLocked(s, key);
  const BYTE *begin = static_cast<const BYTE *>(data);
  // Replaces a value already stored under the name, whatever its ASCII case; null data stores no
  // bytes even when a size is given.
  s.values[key][lowered(name)] = StoredValue{type, std::vector<BYTE>(begin, begin + (data ? bytes : 0))};
}

// The whole text of a regular file; false for anything else, which is not opened (a FIFO would wait for
// a writer) or not read.
bool readRegularFile(const char *path, std::string &text) {
  struct stat info;
  if (Posix::retryInterrupted([&] { return stat(path, &info); }) != 0 || !S_ISREG(info.st_mode)) return false;
  const int fd = Posix::retryInterrupted([&] { return open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC); });
  if (fd < 0) return false;
  // The path may lead to another file by the time it is opened, so the descriptor itself is
  // checked again.
  bool regular = Posix::retryInterrupted([&] { return fstat(fd, &info); }) == 0 && S_ISREG(info.st_mode);
  char buffer[4096];
  for (ssize_t got; regular && (got = Posix::retryInterrupted([&] { return read(fd, buffer, sizeof buffer); })) != 0;) {
    if (got > 0)
      text.append(buffer, static_cast<size_t>(got));
    else
      regular = false;
  }
  Posix::closeDescriptor(fd);
  return regular;
}

// Reads the VELIM_REGISTRY file once, at first use of the store; a reset asked for by the test hooks
// empties the store instead and leaves the file unread.
void loadOnceLocked(Store &s) {
  if (win32SeamTakeRegistryReset != nullptr && win32SeamTakeRegistryReset()) {
    s.loaded = true;
    s.keys = {u""};
    s.values.clear();
  }
  if (s.loaded) return;
  // Set before the file is read, so a missing or unreadable file is not tried again on later
  // calls.
  s.loaded = true;
  const char *file = std::getenv("VELIM_REGISTRY");
  std::string text;
  if (file == nullptr || *file == 0 || !readRegularFile(file, text)) return;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    size_t bar1 = line.find('|');
    // The first two bars split the line, so the data may contain further ones.
    size_t bar2 = bar1 == std::string::npos ? bar1 : line.find('|', bar1 + 1);
    if (bar2 == std::string::npos) continue;
    std::u16string key, name, data;
    if (!win32Utf8ToWide(line.substr(0, bar1).c_str(), key) ||
        !win32Utf8ToWide(line.substr(bar1 + 1, bar2 - bar1 - 1).c_str(), name) ||
        !win32Utf8ToWide(line.substr(bar2 + 1).c_str(), data))
      continue;
    const std::u16string prefix = u"hkey_local_machine";
    // The root's name is optional: "HKEY_LOCAL_MACHINE\Software" leaves "\Software", whose leading
    // separator normalisedKey drops.
    if (lowered(key.substr(0, prefix.size())) == prefix) key = key.substr(prefix.size());
    // The size counts the terminator: "abc" is stored as 8 bytes.
    setValueLocked(s, key, name, REG_SZ, data.c_str(), static_cast<DWORD>((data.size() + 1) * sizeof(char16_t)));
  }
}

const OpenKey *openKeyOf(HKEY key) {
  static const OpenKey root{u""};
  // The predefined root is a fixed number, not a pointer to an OpenKey, so it must not reach the
  // cast below.
  if (key == HKEY_LOCAL_MACHINE) return &root;
  return reinterpret_cast<const OpenKey *>(key);
}

std::u16string textOf(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

}  // namespace

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result) {
  if (key == nullptr || result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Store &s = store();
  std::lock_guard<std::mutex> hold(s.mutex);
  loadOnceLocked(s);
  std::u16string path = joinKeys(openKeyOf(key)->path, normalisedKey(textOf(subKey)));
  // Runs before the existence check, so it hears of failed opens too. The mutex is held here, so a
  // hook must not call back into functions that lock the store.
  if (win32SeamKeyOpened != nullptr) win32SeamKeyOpened(path.c_str());
  if (s.keys.count(path) == 0) return ERROR_FILE_NOT_FOUND;
  *result = reinterpret_cast<HKEY>(new OpenKey{path});
  return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataBytes) {
  if (key == nullptr || (data != nullptr && dataBytes == nullptr)) return ERROR_INVALID_PARAMETER;
  Store &s = store();
  std::lock_guard<std::mutex> hold(s.mutex);
  loadOnceLocked(s);
  auto values = s.values.find(openKeyOf(key)->path);
  if (values == s.values.end()) return ERROR_FILE_NOT_FOUND;
  auto value = values->second.find(lowered(textOf(valueName)));
  if (value == values->second.end()) return ERROR_FILE_NOT_FOUND;
  const StoredValue &stored = value->second;
  // Set before the size check, so a caller gets the type even with ERROR_MORE_DATA.
  if (type) *type = stored.type;
  DWORD size = static_cast<DWORD>(stored.bytes.size());
  if (data == nullptr) {
    if (dataBytes) *dataBytes = size;
    return ERROR_SUCCESS;
  }
  if (*dataBytes < size) {
    *dataBytes = size;
    return ERROR_MORE_DATA;
  }
  if (size) std::memcpy(data, stored.bytes.data(), size);
  *dataBytes = size;
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  if (key == nullptr) return ERROR_INVALID_HANDLE;
  // Frees the object RegOpenKeyExW allocated, so a handle may be closed once and not used
  // afterwards; the root was never allocated.
  if (key != HKEY_LOCAL_MACHINE) delete reinterpret_cast<OpenKey *>(key);
  return ERROR_SUCCESS;
}

void win32RegistrySetValue(LPCWSTR keyPath, LPCWSTR valueName, DWORD type, const void *data, DWORD bytes) {
  Store &s = store();
  std::lock_guard<std::mutex> hold(s.mutex);
  loadOnceLocked(s);
  setValueLocked(s, textOf(keyPath), textOf(valueName), type, data, bytes);
}

void win32RegistryCreateKey(LPCWSTR keyPath) {
  Store &s = store();
  std::lock_guard<std::mutex> hold(s.mutex);
  loadOnceLocked(s);
  addKeyLocked(s, normalisedKey(textOf(keyPath)));
}
