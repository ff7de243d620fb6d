// Where the decoding of one code block stopped, so that the next strip continues it without
// decoding it again from its start.
#pragma once

#include <cstdint>

namespace Quovane {

struct MG2BlockState {
  // The next byte to load, counted from the code block's FF A3; one past the data when the current
  // byte lay at the data's end and no byte followed it.
  uint32_t byteOffset = 0;
  // The byte whose bits are being used, and the index of its next bit (0 the most significant).
  uint8_t currentByte = 0;
  uint8_t bitIndex = 0;
  // The raster index within the code block of the next coefficient to decode.
  uint64_t nextPosition = 0;
};

}  // namespace Quovane
