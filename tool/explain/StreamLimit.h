// What the FAST and DOQ codecs' file stream makes of a file beyond its 32-bit positions (2 GiB or
// more), in a user's words.
#pragma once

#include <string>

// Whether the file opens in the codecs' stream, and lies beyond its positions.
bool isBeyondStreamPositions(const std::string &path);
// "fastcodec.so reads no file of 2 GiB (2147483648 bytes) or more"
std::string streamLimit(const std::string &plugin);
