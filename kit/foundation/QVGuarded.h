// The kit's one exception guard: an entry of a stage runs its body through it, so that what the body
// throws leaves the entry as a status. Code between two entries does not catch.
#pragma once

#include <exception>
#include <new>

#include "QVStatus.h"
#include "QVUtilException.h"

namespace Quovane {

// The body's status; the status a QVUtilException carries; `outOfMemory` for an allocation that failed
// (std::bad_alloc) and `fault` for any other exception of the runtime, each named by the entry for its
// stage: only memory that ran out may be told as memory.
template <typename Body>
QVStatusCode qvGuarded(QVStatusCode outOfMemory, QVStatusCode fault, Body body) {
  try {
    return body();
  } catch (const QVUtilException &e) {
    return e.getStatus();
  } catch (const std::bad_alloc &) {
    return outOfMemory;
  } catch (const std::exception &) {
    return fault;
  }
}

// The same, a fault told by the generic status of the kit.
template <typename Body>
QVStatusCode qvGuarded(QVStatusCode outOfMemory, Body body) {
  return qvGuarded(outOfMemory, QV_STATUS_RUNTIME_EXCEPTION, body);
}

}  // namespace Quovane
