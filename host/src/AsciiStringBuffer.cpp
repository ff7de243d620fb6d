/*
 * Builds a single-byte text from a C string, counting its terminator in the size.
 */
#include "velimcore/AsciiStringBuffer.h"

namespace Velim {

AsciiStringBuffer::AsciiStringBuffer(const char *text)
    : StringBuffer(bytesInString(text, SingleByte), text, SingleByte) {}

AsciiStringBuffer::~AsciiStringBuffer() = default;

}  // namespace Velim
