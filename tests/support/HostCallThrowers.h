// One thrower for each kind of exception a codec may meet inside a host call: the host's own by
// pointer, a kit exception that derives from nothing, std::bad_alloc, another standard exception and
// anything else. The codec tests raise each from a host object the codec calls.
#pragma once

#include <new>
#include <stdexcept>
#include <vector>

#include "velimcore/StringBuffer.h"
#include "velimcore/VELIMException.h"

namespace hostcall {

// Stands for the kit's exception, which derives from nothing.
struct KitFailure {
  int status;
};

struct Thrower {
  const char *kind;
  void (*raise)();
};

inline const std::vector<Thrower> &throwers() {
  static const std::vector<Thrower> all = {
      {"host exception", [] { throw new Velim::VELIMException(Velim::StringBuffer()); }},
      {"kit exception", [] { throw KitFailure{2012}; }},
      {"bad_alloc", [] { throw std::bad_alloc(); }},
      {"standard exception", [] { throw std::runtime_error("std"); }},
      {"anything else", [] { throw 7; }},
  };
  return all;
}

}  // namespace hostcall
