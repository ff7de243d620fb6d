// The forward colour transform with which the test writer decorrelates the first three bands of RGB
// (transform code 10) and CMYK (code 13) images, written from its Q14 lifting definition. Standard
// C++ only.
#pragma once

#include <array>
#include <cstdint>

#include "MG3Coefficients.h"

namespace mg3test {

using Triple = std::array<int32_t, 3>;

Triple forwardColor(const Triple &abc);
// Every coefficient triple of bands 0 to 2, subband by subband; other bands are left alone.
void forwardColor(Coefficients &coefficients);

}  // namespace mg3test
