// The kit's operating-system functions: the Windows version class, the last error and the system's
// message text for an error code, and sleeping.
#pragma once

#include <cstdint>

namespace Quovane {
namespace QVUtilOS {

// 1 Win32s, 2 Windows 95, 3 Windows 98, 4 Windows Me, 5 the NT family, 0 anything else.
int getWindowsVersionClass();
uint32_t getLastError();
// The message text (UTF-8) for a system error code, cut at its first carriage return. size is the
// room in buffer; it receives the size needed (text length + 1, or 0 when the system has no text)
// when buffer is null or size is 0, or when the whole text fits. A shorter buffer receives as much as
// fits, terminated, and size is left as it was.
void getErrorText(uint32_t code, char *buffer, uint32_t &size);
void getLastErrorText(char *buffer, uint32_t &size);
void sleep(uint32_t milliseconds);

}  // namespace QVUtilOS
}  // namespace Quovane
