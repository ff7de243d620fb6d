// How a scene's pipe reads each subband: for the rectangle of a scene at its decode level, the first
// and the last row of every subband that the pipe of that scene asks its row source for, and the
// columns it asks them over. The strip cache decodes the first strips ahead as the scene begins, and
// later strips ahead only up to the last row, so that no strip is decoded that the scene does not use.
#pragma once

#include <cstdint>

#include "mg3/container/MG3Rect.h"

namespace Quovane {

struct MG3SubbandReach {
  // Rows and columns asked for; lastRow is -1 for a subband the pipe never reads.
  int32_t firstRow = 0, lastRow = -1;
  int32_t x0 = 0, x1 = -1;
};

// reach[s] (one entry for each of the image's `subbands`) receives how a pipe of `synthesis` levels,
// making the region of a level levelWidth x levelHeight at decodeLevel, reads subband s while it
// delivers the region's rows.
void mg3SubbandReach(uint8_t subbands, uint8_t synthesis, int32_t decodeLevel, int32_t levelWidth, int32_t levelHeight,
                     const MG3Rect &region, MG3SubbandReach *reach);

}  // namespace Quovane
