// The number of power-of-two reductions below full size that a MrSID image offers, as the frame's
// reduced sizes and the row iterator's level choice both count them.
#pragma once

#include "QVIImage.h"

// The level of the image's minimum magnification, kept within 0 .. 30 so that 2^level stays a 32-bit
// integer whatever magnification the file declares.
int mrSidLevelCount(Quovane::QVIImage &image);
