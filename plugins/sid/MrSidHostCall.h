// The guard of every host call of the MrSID codec: the frame's (guardHostCall), with the kit's exception
// taken first. A QVUtilException that a kit object throws where the codec makes or calls it (a path, a
// raster buffer, a strip window that cannot be allocated) tells the host what its status says, as a
// status that leaves the kit does (MrSIDLastError): memory that ran out as memory, a fault as a fault.
#pragma once

#include <utility>

#include "HostCallGuard.h"
#include "MrSIDLastError.h"
#include "QVUtilException.h"

template <typename Result, typename Body, typename Failing>
Result guardSidCall(Result onFailure, Body &&body, Failing &&failing) noexcept {
  return PluginFrame::guardHostCall(
      onFailure,
      [&]() -> Result {
        try {
          return std::forward<Body>(body)();
        } catch (const Quovane::QVUtilException &e) {
          Quovane::MrSIDLastError::told(e.getStatus());
          return onFailure;
        }
      },
      std::forward<Failing>(failing));
}

template <typename Result, typename Body>
Result guardSidCall(Result onFailure, Body &&body) noexcept {
  return guardSidCall(onFailure, std::forward<Body>(body), PluginFrame::failureAnswerIs(onFailure));
}
