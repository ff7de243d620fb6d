// UTF-8 and UTF-16 conversion for the host's texts; malformed input becomes U+FFFD.
#pragma once

#include <string>

namespace Velim {
namespace text {

std::u16string utf8ToUtf16(const std::string &text);
std::string utf16ToUtf8(const std::u16string &text);

}  // namespace text
}  // namespace Velim
