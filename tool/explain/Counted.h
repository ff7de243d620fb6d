// A count with its noun, in the singular for one and in the plural otherwise: "1 row", "2 rows".
#pragma once

#include <cstdint>
#include <string>

// `noun` is a singular whose plural adds an s (row, column, byte, plane).
std::string counted(std::int64_t count, const std::string &noun);
