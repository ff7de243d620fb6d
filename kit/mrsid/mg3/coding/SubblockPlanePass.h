// The inner loop of MG3 decoding: one raster pass of one bit plane over the decode window of a subblock
// band, MQ-coded or raw. Coefficients are built in sign-magnitude form (bit 31 the sign); the flag words
// carry a two-word border so that neighbour updates need no edge tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mg3/coding/QVMQDecoder.h"

namespace Quovane {

struct SubblockPlanePass {
  uint16_t *flags;  // the flag word of coefficient (0, 0); rows flagStride apart
  ptrdiff_t flagStride;
  uint32_t *values;  // coefficient (0, 0); rows valueStride apart
  ptrdiff_t valueStride;
  int32_t x0, x1, y0, y1;     // the window, inclusive and not empty
  uint32_t bit;               // the magnitude bit of the plane
  const uint8_t *zeroCoding;  // the subband's zero-coding table
};

// An MQ-coded plane: restarts the decoder on the plane's bytes and carries its contexts on.
void decodeMQPlane(const SubblockPlanePass &pass, QVMQDecoder &decoder, const uint8_t *data, size_t length);
// A raw plane: bits most significant first, 0 bits past the end of the bytes.
void decodeRawPlane(const SubblockPlanePass &pass, const uint8_t *data, size_t length);

}  // namespace Quovane
