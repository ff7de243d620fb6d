// The count that libfailalloc.so writes at exit (FAILALLOC_COUNTS): the allocations a run made, which
// tell a sweep the numbers of the allocations to fail.
#pragma once

#include <fstream>
#include <string>

// The count, or -1 when the file holds none (the run never ended through exit).
inline long failAllocCount(const std::string &file) {
  std::ifstream in(file);
  long count = -1;
  return in >> count ? count : -1;
}
