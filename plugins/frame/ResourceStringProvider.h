// A replacement source of display strings for loadResourceString; nothing installs one by default.
#pragma once

#include "velimcore/StringBuffer.h"

class ResourceStringProvider {
 public:
  virtual ~ResourceStringProvider() = default;
  // `resourceLibrary` is the stored resource library path, in the host's default character type.
  virtual bool loadString(const Velim::StringBuffer &resourceLibrary, unsigned id, Velim::StringBuffer &out) = 0;
};
