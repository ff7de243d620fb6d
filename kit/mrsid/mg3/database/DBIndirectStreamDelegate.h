// The payload source of an indirect-stream proxy: writes a packet's payload bytes on demand. Shared by
// a proxy and its clones.
#pragma once

#include "QVIOStreamInf.h"
#include "QVStatus.h"

namespace Quovane {

class DBIndirectStreamDelegate {
 public:
  virtual ~DBIndirectStreamDelegate() {}
  virtual QVStatusCode writePayload(QVIOStreamInf &stream) = 0;
};

}  // namespace Quovane
