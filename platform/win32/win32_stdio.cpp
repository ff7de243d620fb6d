/*
 * Maps stream calls onto fseeko, ftello and vsnprintf, turning errno into the last error when a
 * move or query fails.
 */
#include "win32_stdio.h"

#include <sys/types.h>

#include <cerrno>

#include "win32_error.h"

static_assert(sizeof(off_t) == 8, "stream positions must be 64-bit");

int _fseeki64(FILE *stream, int64_t offset, int origin) {
  const int answer = fseeko(stream, offset, origin);
  if (answer != 0) SetLastError(win32ErrorOfErrno(errno));
  return answer;
}

int64_t _ftelli64(FILE *stream) {
  const int64_t at = ftello(stream);
  if (at < 0) SetLastError(win32ErrorOfErrno(errno));
  return at;
}

int _vsnprintf(char *buffer, size_t count, const char *format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const int length = vsnprintf(buffer, count, format, copy);
  va_end(copy);
  // vsnprintf answers the full length even when it cuts the text: with a count of 4, "abcd" gives
  // 4, so the answer is -1 and the buffer holds "abc".
  if (length < 0 || static_cast<size_t>(length) >= count) return -1;
  return length;
}

int _vscprintf(const char *format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const int length = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  return length < 0 ? -1 : length;
}
