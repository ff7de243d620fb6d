// The one place where a failure inside a plug-in stops before it reaches the host. Every entry point
// that the host calls runs its body through guardHostCall with the answer it documents for failure
// (null, false, 0 rows, the codec's "not recognised" answer). Whatever the body throws (a host
// exception by pointer, which is deleted here, a kit QVUtilException, std::bad_alloc or anything else)
// ends as that answer; nothing propagates into the host, which has no way to catch our exceptions,
// apart from the host's own exception where the host expects it (guardHostCallPassingHostException).
// Why the call failed is told to the host as a Windows library tells it, by the thread's last error:
// ERROR_NOT_ENOUGH_MEMORY for memory that ran out (std::bad_alloc) and only for that, ERROR_INTERNAL_ERROR
// for any other exception of ours. The host's own exception leaves the last error as the host set it.
#pragma once

#include "velimcore/VELIMException.h"
#include "win32layer.h"

#include <new>
#include <utility>

namespace PluginFrame {

template <typename Result, typename Body>
Result guardHostCall(Result onFailure, Body &&body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (Velim::VELIMException *error) {
    delete error;
  } catch (const std::bad_alloc &) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  } catch (...) {
    SetLastError(ERROR_INTERNAL_ERROR);
  }
  return onFailure;
}

// The same, except that the host's own exception goes on to the caller: for the one entry point whose
// host tells a file that cannot be opened from one that opens but cannot be read by that exception.
// Everything else still ends as the failure answer.
template <typename Result, typename Body>
Result guardHostCallPassingHostException(Result onFailure, Body &&body) {
  try {
    return std::forward<Body>(body)();
  } catch (Velim::VELIMException *) {
    throw;
  } catch (const std::bad_alloc &) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  } catch (...) {
    SetLastError(ERROR_INTERNAL_ERROR);
  }
  return onFailure;
}

// For entry points that answer nothing: a failure leaves the object as the body left it.
template <typename Body>
void guardHostCall(Body &&body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (Velim::VELIMException *error) {
    delete error;
  } catch (const std::bad_alloc &) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  } catch (...) {
    SetLastError(ERROR_INTERNAL_ERROR);
  }
}

}  // namespace PluginFrame
