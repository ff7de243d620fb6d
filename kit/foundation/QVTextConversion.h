// Conversions between the kit's UTF-8 texts, UTF-16 and the system's ANSI and OEM code pages. Each
// answers a new array that the caller frees with delete[], or null for a null input or when memory runs
// out. An ill-formed sequence ends the converted text there; the rest of the buffer is zeros.
#pragma once

namespace Quovane {

char *utf16ToUtf8(const char16_t *text);
char16_t *utf8ToUtf16(const char *text);
char *ansiToUtf8(const char *text);
char *utf8ToAnsi(const char *text);
char *oemToUtf8(const char *text);
char *utf8ToOem(const char *text);

}  // namespace Quovane
