// The explanations run the kit's own code. Where memory runs out in it, velim says so rather than give a
// shorter explanation, or none: a status or exception of the kit that says memory becomes std::bad_alloc.
#pragma once

#include <new>
#include <utility>

#include "MrSIDLastError.h"
#include "QVUtilException.h"

class KitMemory {
 public:
  // The status, unless it is one that a failed allocation answers: then std::bad_alloc.
  static Quovane::QVStatusCode checked(Quovane::QVStatusCode status) {
    if (Quovane::MrSIDLastError::isOutOfMemory(status)) throw std::bad_alloc();
    return status;
  }

  // The body's answer. A kit exception that says memory becomes std::bad_alloc; any other one gives
  // `otherwise`, as a kit call that fails does.
  template <class Result, class Body>
  static Result guarded(Result otherwise, Body &&body) {
    try {
      return std::forward<Body>(body)();
    } catch (const Quovane::QVUtilException &failure) {
      checked(failure.getStatus());
      return otherwise;
    }
  }
};
