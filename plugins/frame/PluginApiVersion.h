// The API version every deliverable is built against, 6.0; each deliverable names its own subclass.
#pragma once

#include "velimcore/FormatCodecApiVersionInterface.h"

class PluginApiVersion : public Velim::FormatCodecApiVersionInterface {
public:
  ~PluginApiVersion() override;
  int majorVersion() override;
  int minorVersion() override;
};
