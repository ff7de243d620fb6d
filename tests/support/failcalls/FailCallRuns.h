// What a sweep under libfailcalls.so needs beside the counts: the numbers of the calls to fail, sampled,
// and the environment that preloads the library into the tool. The including target defines
// FAILCALLS_LIBRARY, the library's path.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

// Up to `wanted` of the numbers 1 to `count`, spread from the first to the last.
inline std::vector<long> sampled(long count, long wanted) {
  std::vector<long> numbers;
  if (count <= wanted) {
    for (long n = 1; n <= count; ++n) numbers.push_back(n);
    return numbers;
  }
  for (long i = 0; i < wanted; ++i) numbers.push_back(1 + i * (count - 1) / (wanted - 1));
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

// The environment that preloads the library into the tool; the sanitizers' runtime, where the tool has
// one, then does not come first, which it is told to allow.
inline std::vector<std::string> preloaded(std::vector<std::string> settings) {
  const char *asan = std::getenv("ASAN_OPTIONS");
  settings.push_back("LD_PRELOAD=" FAILCALLS_LIBRARY);
  settings.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : std::string()) +
                     "verify_asan_link_order=0");
  return settings;
}
