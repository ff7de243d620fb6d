// One thrower for each kind of exception a codec may meet inside a host call: the host's own by
// pointer, a kit exception that derives from nothing, std::bad_alloc, other standard exceptions (a
// length error, an index out of range, a thread that cannot start) and anything else. The codec tests
// raise each from a host object the codec calls. Each names the last error that the frame's guard
// leaves for it: memory only for memory that ran out, a fault for every exception of ours, and the
// neutral code of a failure that nothing told more of for the host's own exception, which sets none.
#pragma once

#include <new>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "velimcore/StringBuffer.h"
#include "velimcore/VELIMException.h"
#include "win32layer.h"

namespace hostcall {

// Stands for the kit's exception, which derives from nothing.
struct KitFailure {
  int status;
};

struct Thrower {
  const char *kind;
  void (*raise)();
  DWORD told;
};

inline const std::vector<Thrower> &throwers() {
  static const std::vector<Thrower> all = {
      {"host exception", [] { throw new Velim::VELIMException(Velim::StringBuffer()); }, ERROR_INVALID_DATA},
      {"kit exception", [] { throw KitFailure{2012}; }, ERROR_INTERNAL_ERROR},
      {"bad_alloc", [] { throw std::bad_alloc(); }, ERROR_NOT_ENOUGH_MEMORY},
      {"standard exception", [] { throw std::runtime_error("std"); }, ERROR_INTERNAL_ERROR},
      {"length error", [] { throw std::length_error("vector::reserve"); }, ERROR_INTERNAL_ERROR},
      {"index out of range", [] { throw std::out_of_range("vector::at"); }, ERROR_INTERNAL_ERROR},
      {"thread that cannot start",
       [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); },
       ERROR_INTERNAL_ERROR},
      {"anything else", [] { throw 7; }, ERROR_INTERNAL_ERROR},
  };
  return all;
}

}  // namespace hostcall
