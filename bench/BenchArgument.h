// Reads the whole-number arguments of the bench's image writers.
#pragma once

#include <cstdlib>

namespace benchargs {

// The argument as a whole number within [low, high], or -1.
inline long number(const char *text, long low, long high) {
  char *end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value >= low && value <= high ? value : -1;
}

}  // namespace benchargs
