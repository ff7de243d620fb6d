/*
 * Wraps Win32 calls so that callers get plain integers and UTF-8 text. For an error text,
 * messageText has the system allocate the UTF-16 message and converts it, and getErrorText fits
 * the result to the caller's buffer. Nothing is kept between calls, so asking for the size first
 * and the text second looks the message up twice.
 */
#include "QVUtilOS.h"

#include <cstring>
#include <memory>
#include <string>

#include "QVTextConversion.h"
#include "win32layer.h"

namespace Quovane {
namespace QVUtilOS {

namespace {

// The system's text for code up to its first carriage return; empty when it has none.
std::string messageText(uint32_t code) {
  LPWSTR wide = nullptr;
  // No arguments are passed, so inserts such as %1 must stay as they are rather than be looked up.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&wide), 0, nullptr);
  if (length == 0 || wide == nullptr) return std::string();
  const std::unique_ptr<char[]> utf8(utf16ToUtf8(wide));
  LocalFree(wide);
  if (!utf8) return std::string();
  std::string text(utf8.get());
  const size_t carriageReturn = text.find('\r');
  if (carriageReturn != std::string::npos) text.resize(carriageReturn);
  return text;
}

}  // namespace

int getWindowsVersionClass() {
  OSVERSIONINFOW information;
  // GetVersionExW fails unless the size is set beforehand.
  information.dwOSVersionInfoSize = sizeof information;
  if (!GetVersionExW(&information)) return 0;
  switch (information.dwPlatformId) {
    case VER_PLATFORM_WIN32_WINDOWS:
      switch (information.dwMinorVersion) {
        case 0:
          return 2;
        case 10:
          return 3;
        case 90:
          return 4;
        default:
          return 0;
      }
    case VER_PLATFORM_WIN32_NT:
      return 5;
    case VER_PLATFORM_WIN32s:
      return 1;
    default:
      return 0;
  }
}

uint32_t getLastError() { return GetLastError(); }

void getErrorText(uint32_t code, char *buffer, uint32_t &size) {
  const std::string text = messageText(code);
  const uint32_t needed = text.empty() ? 0 : static_cast<uint32_t>(text.size() + 1);
  if (buffer == nullptr || size == 0) {
    size = needed;
    return;
  }
  // For a text of 5 bytes needed is 6; with size 4, 3 bytes and the terminator are written.
  if (size < needed) {
    std::memcpy(buffer, text.data(), size - 1);
    buffer[size - 1] = '\0';
    return;
  }
  // Without a text this copies just the terminator, and size becomes 0.
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  size = needed;
}

void getLastErrorText(char *buffer, uint32_t &size) { getErrorText(GetLastError(), buffer, size); }

void sleep(uint32_t milliseconds) { Sleep(milliseconds); }

}  // namespace QVUtilOS
}  // namespace Quovane
