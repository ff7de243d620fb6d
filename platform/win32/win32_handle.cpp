#include "win32_handle.h"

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

}  // namespace

DWORD Win32Object::wait(DWORD) {
  SetLastError(ERROR_INVALID_HANDLE);
  return WAIT_FAILED;
}

HANDLE win32AddObject(Win32Object *object) {
  if (object == nullptr) return nullptr;
  HandleTable &table = handleTable();
  std::lock_guard<std::mutex> hold(table.lock);
  table.objects.insert(object);
  return object;
}

Win32Object *win32FindObject(HANDLE handle) {
  Win32Object *object = static_cast<Win32Object *>(handle);
  HandleTable &table = handleTable();
  std::lock_guard<std::mutex> hold(table.lock);
  if (table.objects.count(object) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return object;
}

BOOL CloseHandle(HANDLE handle) {
  Win32Object *object = static_cast<Win32Object *>(handle);
  {
    HandleTable &table = handleTable();
    std::lock_guard<std::mutex> hold(table.lock);
    if (table.objects.erase(object) == 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  delete object;
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  Win32Object *object = win32FindObject(handle);
  return object == nullptr ? WAIT_FAILED : object->wait(milliseconds);
}
