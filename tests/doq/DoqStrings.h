// Points the frame's string loader at doqcodec's English resource library in the build's bin folder,
// as newFormatCodec would, and reads strings from it for comparisons.
#pragma once

#include <cstdlib>
#include <string>

#include "ResourceStrings.h"
#include "velimcore/StringBuffer.h"

inline void useDoqStrings() {
  const char *bin = std::getenv("VELIM_BIN_DIR");
  const std::string path = std::string(bin ? bin : ".") + "/doqcodecenu.dll";
  const std::u16string wide(path.begin(), path.end());
  setResourceDllPath(wide.c_str());
}

inline std::u16string doqString(unsigned id) {
  Velim::StringBuffer text;
  loadResourceString(id, text);
  return text.utf16();
}
