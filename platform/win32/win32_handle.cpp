#include "win32_handle.h"

#include <memory>
#include <mutex>
#include <unordered_set>

#include "win32_error.h"

namespace {

// Live handles are tracked so that a closed or foreign handle fails cleanly instead of being used.
struct HandleTable {
  std::mutex lock;
  std::unordered_set<Win32Object *> objects;
};

HandleTable &handleTable() {
  static HandleTable *table = new HandleTable;  // outlives every static that may still close a handle
  return *table;
}

// The live object a handle names, taken out of the table when closing; null for a stale handle.
Win32Object *lookUp(HANDLE handle, bool closing) {
  Win32Object *object = static_cast<Win32Object *>(handle);
  HandleTable &table = handleTable();
  std::lock_guard<std::mutex> hold(table.lock);
  if (table.objects.count(object) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (closing) table.objects.erase(object);
  return object;
}

}  // namespace

DWORD Win32Object::wait(DWORD) {
  SetLastError(ERROR_INVALID_HANDLE);
  return WAIT_FAILED;
}

HANDLE win32AddObject(Win32Object *object) {
  if (object == nullptr) return nullptr;
  std::unique_ptr<Win32Object> owned(object);
  HandleTable &table = handleTable();
  std::lock_guard<std::mutex> hold(table.lock);
  table.objects.insert(object);
  return owned.release();
}

Win32Object *win32FindObject(HANDLE handle) { return lookUp(handle, false); }

BOOL CloseHandle(HANDLE handle) {
  Win32Object *object = lookUp(handle, true);
  delete object;
  return object != nullptr ? TRUE : FALSE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  Win32Object *object = win32FindObject(handle);
  return object == nullptr ? WAIT_FAILED : object->wait(milliseconds);
}
