// The names of the host's numbered values as `velim info` prints them beside the numbers: colour and
// data models, resolution units and sample formats.
#pragma once

#include <cstddef>

#include <nlohmann/json.hpp>

#include "velimcore/FormatCodecCorrelation.h"
#include "velimcore/FormatCodecSampleFormatProperty.h"
#include "velimcore/ReadImageFileFrameInterface.h"

struct HostName {
  int value;
  const char *name;
};

inline constexpr HostName colorModelNames[] = {
    {Velim::ColorModelOther, "other"}, {Velim::ColorModelRGB, "RGB"}, {Velim::ColorModelGrey, "grey"}};
inline constexpr HostName dataModelNames[] = {{Velim::DataModelNone, "none"},
                                              {Velim::DataModelByte, "byte"},
                                              {Velim::DataModelWord, "word"},
                                              {Velim::DataModelRGBPixel, "RGB pixel"},
                                              {Velim::DataModelOther, "other"}};
inline constexpr HostName unitsNames[] = {{Velim::UnitsUnknown, "unknown"}, {Velim::UnitsMeters, "metres"}};
inline constexpr HostName sampleFormatNames[] = {{Velim::SampleFormatUnsignedInteger, "unsigned integer"}};

// The name of the value in the table, or null for a value the host does not name.
template <std::size_t count>
nlohmann::ordered_json hostName(const HostName (&names)[count], int value) {
  for (const HostName &name : names)
    if (name.value == value) return name.name;
  return nullptr;
}
