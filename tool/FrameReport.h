// The JSON form of one frame: size, pixel format, properties and correlation.
#pragma once

#include <nlohmann/json.hpp>

#include "velimcore/ReadImageFileFrameInterface.h"

nlohmann::ordered_json describeFrame(int index, Velim::ReadImageFileFrameInterface &frame);
