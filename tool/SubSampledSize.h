// Whether a frame delivers the wanted sub-sampled size of a request as it is. The tool asks what a host
// asks: the frame's sub-sampling interface names the reduced sizes around the wanted one, and only a
// wanted size that is one of them is read.
#pragma once

#include <string>
#include <vector>

#include "RowReader.h"
#include "velimcore/ReadImageFileFrameInterface.h"
#include "velimcore/Size.h"

// The size reduced from is the region's, or the frame's without one. A wanted size equal to it needs no
// sub-sampling, and the request's flag is cleared. False with `error` set when the frame delivers no
// reduced rows or not that size; the error then names the sizes it delivers near it, rows first.
bool checkSubSampledSize(Velim::ReadImageFileFrameInterface &frame, RowRequest &request, std::string &error);
// The sizes (rows first, "ROWS,COLS") that the frame delivers a size of `full` at, one list per level from
// full size down to the frame's smallest level: the sizes --subsample takes. A frame that delivers no
// reduced rows has its full size alone.
std::vector<std::vector<std::string>> deliveredLevels(Velim::ReadImageFileFrameInterface &frame, Velim::Size full);
