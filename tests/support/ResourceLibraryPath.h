// The wide path of a language resource library in the build's bin folder (VELIM_BIN_DIR, else the
// current folder), as newFormatCodec would store it for a deliverable placed beside it.
#pragma once

#include <cstdlib>
#include <string>

inline std::u16string resourceLibraryPath(const std::string &name) {
  const char *bin = std::getenv("VELIM_BIN_DIR");
  const std::string path = std::string(bin ? bin : ".") + "/" + name;
  return std::u16string(path.begin(), path.end());
}
