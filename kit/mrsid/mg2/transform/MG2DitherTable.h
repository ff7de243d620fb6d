// The 128 x 128 dither table that band 0 of every subband uses when an image is coded with dither.
#pragma once

#include <cstdint>

namespace Quovane {

struct MG2DitherTableData {
  static constexpr uint32_t kSize = 128;
  // Rows by (row offset + y) mod 128, columns by (column offset + x) mod 128; values in [-0.25, 0.25).
  float values[kSize][kSize];
};

extern const MG2DitherTableData mg2DitherTable;

}  // namespace Quovane
