// The question the generation-2 decode asks its interrupt delegate between code blocks and passes: a
// delegate (may be null) that asks to stop ends the decode by raising QV_STATUS_MG2_INTERRUPTED.
#pragma once

#include "QVIInterruptDelegate.h"
#include "QVUtilException.h"

namespace Quovane {

inline void mg2AskInterrupt(QVIInterruptDelegate *interrupt) {
  if (interrupt != nullptr && interrupt->getInterrupt() != QV_STATUS_SUCCESS)
    throw QVUtilException(QV_STATUS_MG2_INTERRUPTED);
}

}  // namespace Quovane
