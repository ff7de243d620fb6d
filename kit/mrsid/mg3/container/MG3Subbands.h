// The numbering of an MG3 image's subbands: 0 is the lowest band; level n (1 the coarsest) holds 4n-3,
// its low-band residual (of the level's low size), 4n-2 (high horizontally), 4n-1 (high vertically)
// and 4n (high both ways).
#pragma once

#include <cstdint>

namespace Quovane {

struct MG3Subbands {
  // A subband's place within its level; subband 0 is kind 0.
  enum Kind : int32_t { kLowest = 0, kResidual = 1, kHighX = 2, kHighY = 3, kHighXY = 4 };

  // Subbands of an image of that many levels.
  static constexpr int32_t count(int32_t levels) { return 4 * levels + 1; }
  static constexpr int32_t of(int32_t level, Kind kind) { return 4 * (level - 1) + kind; }
  // The level a subband belongs to; subband 0 goes with level 1.
  static constexpr int32_t levelOf(int32_t subband) { return subband == 0 ? 1 : (subband + 3) / 4; }
  static constexpr Kind kindOf(int32_t subband) {
    return subband == 0 ? kLowest : Kind(subband - 4 * (levelOf(subband) - 1));
  }
  static constexpr bool isHighX(int32_t subband) { return kindOf(subband) == kHighX || kindOf(subband) == kHighXY; }
  static constexpr bool isHighY(int32_t subband) { return kindOf(subband) == kHighY || kindOf(subband) == kHighXY; }
};

}  // namespace Quovane
