// The coding descriptor of one subblock: its subband, index and size, and the window of coefficients that
// the file codes (the whole subblock, or what a crop region needs of it).
#pragma once

#include <cstdint>

namespace Quovane {

class MG3ImageInfo;

struct SubblockDesc {
  uint16_t bands = 0;
  uint8_t subband = 0;
  uint32_t subblock = 0;
  uint16_t width = 0, height = 0;
  uint32_t reserved = 0;
  // Inclusive, in subblock coordinates; x1 < x0 or y1 < y0 when nothing is coded.
  int32_t x0 = 1, x1 = 0, y0 = 1, y1 = 0;

  bool isWindowEmpty() const { return x1 < x0 || y1 < y0; }
};

// The descriptor of subblock `index` of `subband` (both inside the image). A subband deeper than the crop
// level allows (decoded above the crop region's resolution) codes nothing.
void makeSubblockDesc(SubblockDesc &out, const MG3ImageInfo &info, uint8_t subband, uint32_t index);

}  // namespace Quovane
