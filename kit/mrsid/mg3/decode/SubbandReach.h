// How far down each subband a scene's pipe reads: for the rows of a scene at its decode level, the last
// row of every subband that the pipe of that scene asks its row source for. The strip cache decodes
// strips ahead of the pipe only up to there, so that no strip is decoded that the scene does not use.
#pragma once

#include <cstdint>

namespace Quovane {

// reach[s] (one entry for each of the image's `subbands`) receives the last row of subband s that a pipe of
// `synthesis` levels, making a level levelHeight rows high at decodeLevel, asks for while it delivers
// its rows up to lastRow; -1 for a subband it never reads.
void mg3SubbandReach(uint8_t subbands, uint8_t synthesis, int32_t decodeLevel, int32_t levelHeight, int32_t lastRow,
                     int32_t *reach);

}  // namespace Quovane
