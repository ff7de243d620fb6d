// A text made fit for one line of a terminal: control characters, which a file name may hold, and
// bytes that are not UTF-8 are written as escapes (\n, \t, \r, \xNN); everything else stays.
#pragma once

#include <string>

std::string oneLine(const std::string &text);
