// What QVFilePath::getFileInfo reports about a file: size, times in seconds since 1970, directory flag.
#pragma once

#include <cstdint>

namespace Quovane {

struct QVFileInfo {
  uint64_t size;
  uint64_t lastAccessTime;
  uint64_t lastWriteTime;
  uint64_t creationTime;
  uint8_t isDirectory;
};

// A Windows file time (100 ns steps since 1601) as seconds since 1970-01-01 UTC; times at or before
// 1970 give 0.
uint64_t fileTimeToSeconds(uint64_t fileTime);

}  // namespace Quovane
