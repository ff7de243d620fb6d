// The resumable states of the code blocks that a scene left unfinished, one per (band, block, subband
// leaf, code block).
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "mg2/coding/MG2BlockState.h"

namespace Quovane {

struct MG2BlockKey {
  uint32_t band;
  uint32_t block;
  uint32_t leaf;
  uint32_t codeBlock;

  bool operator==(const MG2BlockKey &other) const {
    return band == other.band && block == other.block && leaf == other.leaf && codeBlock == other.codeBlock;
  }
};

struct MG2BlockKeyHash {
  size_t operator()(const MG2BlockKey &key) const {
    const uint64_t high = (uint64_t(key.band) << 40) ^ (uint64_t(key.leaf) << 32) ^ key.block;
    return std::hash<uint64_t>()(high * 0x9E3779B97F4A7C15ull ^ key.codeBlock);
  }
};

using MG2BlockStates = std::unordered_map<MG2BlockKey, MG2BlockState, MG2BlockKeyHash>;

}  // namespace Quovane
