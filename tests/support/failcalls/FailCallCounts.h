// The counts that libfailcalls.so writes at exit (FAILCALLS_COUNTS): one line "name count" a function,
// the calls a run made, which tell a sweep the numbers of the calls to fail.
#pragma once

#include <fstream>
#include <map>
#include <string>

inline std::map<std::string, long> failCallCounts(const std::string &file) {
  std::map<std::string, long> counts;
  std::ifstream in(file);
  std::string name;
  for (long count; in >> name >> count;) counts[name] = count;
  return counts;
}
