// The folder length within which fastcodec.so finds a FAST product: it splits the path it is given, as
// given (a relative path as typed), into a folder of at most 254 UTF-16 units and a name.
#pragma once

#include <string>

// "its folder, as given, has 300 characters; FAST products are found only in folders of up to 254" for
// a file named as a FAST header or band file in a longer folder; empty otherwise.
std::string fastFolderTooLong(const std::string &given);
