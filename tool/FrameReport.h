// The JSON form of one frame: size, pixel format, the sizes it delivers level by level (and the levels its
// codec's decoder does not make), properties and correlation.
#pragma once

#include <string>

#include "JsonValue.h"
#include "velimcore/ReadImageFileFrameInterface.h"

// `plugin` and `path` (the plug-in's file name and FILE) let it say which levels the decoder does not
// make, and why; without them it says nothing of them. When a part of the frame's answer cannot be read
// (the levels that are not made, for a failed read of the file; its properties or its correlation, for
// memory, a fault or a failed read) the answer holds what came before that part, and `failure`, when
// given, says why. What memory or a fault keeps from a level's sizes or a coordinate-system text throws
// IncompleteAnswer ("its coordinate-system text cannot be had: out of memory"); the frame then has no
// answer.
JsonValue describeFrame(int index, Velim::ReadImageFileFrameInterface &frame, const std::string &plugin = std::string(),
                        const std::string &path = std::string(), std::string *failure = nullptr);
