// The C runtime's stream calls that carry Microsoft names: 64-bit stream positions (a move or query that
// fails sets the last error, as every failed file call of the layer does), and the bounded formatter and
// length query used for formatted output.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

int _fseeki64(FILE *stream, int64_t offset, int origin);
int64_t _ftelli64(FILE *stream);

// Formats into a buffer of count bytes. Answers the text's length when the text and its terminator fit;
// otherwise -1 (as the Microsoft call does for a text that does not fit), leaving a terminated prefix.
// The argument list is not consumed, so a caller may pass it again.
int _vsnprintf(char *buffer, size_t count, const char *format, va_list args);

// The length of the formatted text without its terminator, or -1 when it cannot be formatted. The
// argument list is not consumed.
int _vscprintf(const char *format, va_list args);
