// What the system says about a path the tool is asked to read: the reason it cannot be read.
#pragma once

#include <string>

// Empty when the path names a file that can be opened for reading; otherwise the system's reason
// ("No such file or directory", "Permission denied", "Is a directory", ...).
std::string unreadableReason(const std::string &path);
