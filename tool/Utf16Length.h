// The length of a UTF-8 text in UTF-16 units, in which the plug-ins count the paths they are given.
#pragma once

#include <cstddef>
#include <string>

// One unit per sequence, two for those beyond the basic plane.
size_t utf16Length(const std::string &text);
