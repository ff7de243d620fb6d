// The kit's one exception guard: an entry of a stage runs its body through it, so that what the body
// throws leaves the entry as a status. Code between two entries does not catch.
#pragma once

#include <exception>

#include "QVStatus.h"
#include "QVUtilException.h"

namespace Quovane {

// The body's status; the status a QVUtilException carries; `failed` for an exception of the runtime
// (an allocation that failed, above all), which each entry names for its stage.
template <typename Body>
QVStatusCode qvGuarded(QVStatusCode failed, Body body) {
  try {
    return body();
  } catch (const QVUtilException &e) {
    return e.getStatus();
  } catch (const std::exception &) {
    return failed;
  }
}

}  // namespace Quovane
