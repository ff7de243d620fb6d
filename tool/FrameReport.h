// The JSON form of one frame: size, pixel format, the sizes it delivers level by level (and the levels its
// codec's decoder does not make), properties and correlation.
#pragma once

#include <string>

#include "JsonValue.h"
#include "velimcore/ReadImageFileFrameInterface.h"

// `plugin` and `path` (the plug-in's file name and FILE) let it say which levels the decoder does not
// make, and why; without them it says nothing of them. What memory or a fault of the codec keeps the frame
// from answering throws IncompleteAnswer ("frame 0: its properties cannot be listed: out of memory").
JsonValue describeFrame(int index, Velim::ReadImageFileFrameInterface &frame, const std::string &plugin = std::string(),
                        const std::string &path = std::string());
