// The API version a codec is built against; each deliverable keeps one static object of it.
#pragma once

#include "velimcore/VelimApi.h"

namespace Velim {

class VELIM_API FormatCodecApiVersionInterface {
 public:
  virtual ~FormatCodecApiVersionInterface();
  virtual int majorVersion() = 0;
  virtual int minorVersion() = 0;
};

}  // namespace Velim
