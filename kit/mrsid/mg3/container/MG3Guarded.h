// The kit's guard (qvGuarded) for the code of the MG3 container: the status a QVUtilException carries,
// QV_STATUS_MG3_OUT_OF_MEMORY for an allocation that failed, whether the kit's lists said it as the
// kit's memory status or std::bad_alloc was thrown, and QV_STATUS_RUNTIME_EXCEPTION for any other
// exception of the runtime.
#pragma once

#include "QVGuarded.h"

namespace Quovane {

inline QVStatusCode mg3Status(QVStatusCode status) {
  return status == QV_STATUS_OUT_OF_MEMORY ? QV_STATUS_MG3_OUT_OF_MEMORY : status;
}

template <typename Body>
QVStatusCode mg3Guarded(Body body) {
  return mg3Status(qvGuarded(QV_STATUS_MG3_OUT_OF_MEMORY, body));
}

}  // namespace Quovane
