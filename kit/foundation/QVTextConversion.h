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

// The conversions of a path's parts: what is not well formed stays ill-formed in the UTF-8, so that the
// legality test refuses the text rather than a cut or replaced text naming another file. An unpaired
// surrogate goes in as its three bytes; in a UTF-8 code page the text keeps its bytes as they are.
char *utf16ToUtf8KeepingIllFormed(const char16_t *text);
char *ansiToUtf8KeepingIllFormed(const char *text);

}  // namespace Quovane
