/*
 * Answers version queries with fixed values and turns error codes into English texts.
 * FormatMessageW looks the code up through messageOf in a constant table, then copies the text
 * either into the caller's buffer or into a new malloc block. LocalFree is the counterpart that
 * gives such a block back, so the two must keep using the same allocator.
 */
#include "win32_system.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "win32_error.h"
#include "win32_file.h"
#include "win32_sync.h"

namespace {

struct Message {
  DWORD code;
  const char16_t *text;
};

// Our own wording for the errors this layer reports.
const Message messages[] = {
    {ERROR_SUCCESS, u"The operation completed.\r\n"},
    {ERROR_INVALID_FUNCTION, u"The function is not supported.\r\n"},
    {ERROR_FILE_NOT_FOUND, u"The file was not found.\r\n"},
    {ERROR_PATH_NOT_FOUND, u"The path was not found.\r\n"},
    {ERROR_ACCESS_DENIED, u"Access was denied.\r\n"},
    {ERROR_INVALID_HANDLE, u"The handle is not valid.\r\n"},
    {ERROR_NOT_ENOUGH_MEMORY, u"There is not enough memory for this operation.\r\n"},
    {ERROR_INVALID_DATA, u"The data are not valid.\r\n"},
    {ERROR_NO_MORE_FILES, u"There are no more files.\r\n"},
    {ERROR_GEN_FAILURE, u"A device attached to the system is not working.\r\n"},
    {ERROR_SHARING_VIOLATION, u"The file is in use by another operation.\r\n"},
    {ERROR_FILE_EXISTS, u"The file exists.\r\n"},
    {ERROR_INVALID_PARAMETER, u"A parameter is not valid.\r\n"},
    {ERROR_BUFFER_OVERFLOW, u"The file name is too long.\r\n"},
    {ERROR_DISK_FULL, u"The disk is full.\r\n"},
    {ERROR_INSUFFICIENT_BUFFER, u"The data area is too small.\r\n"},
    {ERROR_INVALID_NAME, u"The file name, folder name or volume label is not valid.\r\n"},
    {ERROR_MOD_NOT_FOUND, u"The module was not found.\r\n"},
    {ERROR_PROC_NOT_FOUND, u"The procedure was not found.\r\n"},
    {ERROR_DIR_NOT_EMPTY, u"The folder is not empty.\r\n"},
    {ERROR_ALREADY_EXISTS, u"The file already exists.\r\n"},
    {ERROR_FILENAME_EXCED_RANGE, u"The file name or extension is too long.\r\n"},
    {ERROR_MORE_DATA, u"More data is available.\r\n"},
    {ERROR_NOT_OWNER, u"The caller does not own the mutex.\r\n"},
    {ERROR_TOO_MANY_POSTS, u"The semaphore cannot be released further.\r\n"},
    {ERROR_NO_UNICODE_TRANSLATION, u"The text has no mapping to Unicode.\r\n"},
    {ERROR_IO_DEVICE, u"The device could not read or write the data.\r\n"},
    {ERROR_SEEK_ON_DEVICE, u"The file pointer cannot be set on this device or file.\r\n"},
    {ERROR_CANT_RESOLVE_FILENAME, u"The name of the file cannot be resolved.\r\n"},
};

// The answer points into the constant table and must not be freed. Null means that the code has no
// row, which FormatMessageW reports as ERROR_MR_MID_NOT_FOUND.
const char16_t *messageOf(DWORD code) {
  for (const Message &message : messages) {
    if (message.code == code) return message.text;
  }
  return nullptr;
}

}  // namespace

BOOL GetVersionExW(LPOSVERSIONINFOW information) {
  // The size field is read before anything is written, so the caller must fill it in first; a
  // larger structure is accepted too.
  if (information == nullptr || information->dwOSVersionInfoSize < sizeof(OSVERSIONINFOW)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  information->dwMajorVersion = 10;
  information->dwMinorVersion = 0;
  information->dwBuildNumber = 0;
  information->dwPlatformId = VER_PLATFORM_WIN32_NT;
  information->szCSDVersion[0] = 0;
  return TRUE;
}

DWORD FormatMessageW(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPWSTR buffer, DWORD size, va_list *) {
  // The system flag is required even when allocating, because the table is the only source of
  // texts. The source, language and arguments parameters are ignored.
  if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || buffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char16_t *text = messageOf(messageId);
  if (text == nullptr) {
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  const size_t length = std::char_traits<char16_t>::length(text);
  // The length leaves out the terminator while the byte count includes it: "The file exists.\r\n"
  // has 18 units and takes 19 * 2 = 38 bytes.
  const size_t bytes = (length + 1) * sizeof(WCHAR);
  if ((flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) != 0) {
    LPWSTR copy = static_cast<LPWSTR>(std::malloc(bytes));
    if (copy == nullptr) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    // In this mode buffer is really the address of the caller's pointer, and size plays no part.
    std::memcpy(copy, text, bytes);
    *reinterpret_cast<LPWSTR *>(buffer) = copy;
  } else {
    // The size counts WCHARs, not bytes, and must have room for the terminator: an 18-unit text
    // needs 19.
    if (size < length + 1) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::memcpy(buffer, text, bytes);
  }
  return static_cast<DWORD>(length);
}

HLOCAL LocalFree(HLOCAL memory) {
  std::free(memory);
  return nullptr;
}
