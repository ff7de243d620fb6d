#include "Utf16Length.h"

size_t utf16Length(const std::string &text) {
  size_t units = 0;
  for (unsigned char byte : text) units += (byte & 0xC0) != 0x80 ? (byte >= 0xF0 ? 2 : 1) : 0;
  return units;
}
