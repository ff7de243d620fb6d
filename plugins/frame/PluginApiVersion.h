// The API version every deliverable is built against, 6.0; each deliverable names its own subclass.
#pragma once

#include "velimcore/FormatCodecApiVersionInterface.h"

// The host API version, which every codec also reports from getApiVersion.
constexpr int pluginApiMajorVersion = 6;
constexpr int pluginApiMinorVersion = 0;

class PluginApiVersion : public Velim::FormatCodecApiVersionInterface {
 public:
  ~PluginApiVersion() override;
  int majorVersion() override;
  int minorVersion() override;
};
