// Whether a frame delivers the wanted sub-sampled size of a request as it is, and which sizes it
// delivers. The tool asks what a host asks: the frame's sub-sampling interface names the reduced sizes
// around a wanted one, and names a size that it delivers from one level as it is. velim takes the sizes
// of one level alone that the frame names so, down to the frame's coarsest level; a level's sizes are
// the MrSID codec's own (MrSidLevels), the only codec whose frames are sub-sampled.
#pragma once

#include <string>
#include <vector>

#include "RowReader.h"
#include "velimcore/ReadImageFileFrameInterface.h"
#include "velimcore/Size.h"

// The sizes of one level, rows first ("ROWS,COLS").
struct DeliveredLevel {
  int level;
  std::vector<std::string> sizes;
};

// The size reduced from is the region's, or the frame's without one. A wanted size equal to it needs no
// sub-sampling, and the request's flag is cleared. False with `error` set when the frame delivers no
// reduced rows or not that size; the error then says why (of the region with one) and names the sizes
// delivered near it, rows first. `plugin` and `path` (the plug-in's file name and FILE) let the error
// say why the codec's decoder does not make a level; a frame whose image the decoder makes at no level,
// not even full size, is refused whatever the request, saying so. Sizes that memory or a fault of the codec
// keeps the frame from naming throw IncompleteAnswer.
bool checkSubSampledSize(Velim::ReadImageFileFrameInterface &frame, RowRequest &request, const std::string &plugin,
                         const std::string &path, std::string &error);
// The sizes that the frame delivers a size of `full` at: level 0 (`full` itself), then each level down to
// the frame's coarsest that has a size of its own: full halved as often as the level's number, the
// remainder dropped on both or kept on both, with rows and columns, that no other level has and that the
// frame names as itself. These are the sizes --subsample takes. A frame that delivers no reduced rows, and
// a size of one row or column, have level 0 alone. Throws IncompleteAnswer as checkSubSampledSize does.
std::vector<DeliveredLevel> deliveredLevels(Velim::ReadImageFileFrameInterface &frame, Velim::Size full);
