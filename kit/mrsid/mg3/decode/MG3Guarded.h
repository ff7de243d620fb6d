// Runs an MG3 operation that builds kit objects, turning what those throw into statuses, so that no
// exception leaves a decode or a description.
#pragma once

#include <new>

#include "QVStatus.h"
#include "QVUtilException.h"

namespace Quovane {

// The operation's status; a QVUtilException's own status; outOfMemory for std::bad_alloc.
template <typename F>
QVStatusCode mg3Guarded(QVStatusCode outOfMemory, F operation) {
  try {
    return operation();
  } catch (const QVUtilException &e) {
    return e.getStatus();
  } catch (const std::bad_alloc &) {
    return outOfMemory;
  }
}

}  // namespace Quovane
