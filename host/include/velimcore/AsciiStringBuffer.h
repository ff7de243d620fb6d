// A single-byte StringBuffer made from a C text, as exception messages are built.
#pragma once

#include "velimcore/StringBuffer.h"

namespace Velim {

class VELIM_API AsciiStringBuffer : public StringBuffer {
 public:
  explicit AsciiStringBuffer(const char *text);
  ~AsciiStringBuffer() override;
};

}  // namespace Velim
