// The host's exception. It is thrown by pointer (throw new VELIMException(...)); whoever catches a
// VELIMException* deletes it.
#pragma once

#include "velimcore/StringBuffer.h"

namespace Velim {

class VELIM_API VELIMException {
 public:
  explicit VELIMException(const StringBuffer &message);
  virtual ~VELIMException();
  const StringBuffer &message() const { return message_; }

 private:
  StringBuffer message_;
};

}  // namespace Velim
