// The decoding tree of one band block's canonical Huffman code, with a table on the next eight bits
// that resolves short codes in one step and longer ones to the node where the walk goes on.
#pragma once

#include <cstdint>

namespace Quovane {

class MG2HuffmanTree {
 public:
  // Entries of the two branch arrays: below kLeaf an inner node, kLeaf + symbol a leaf, and any
  // entry at or above kFirstEmpty (kEmpty is what they start as) an empty branch.
  static constexpr uint16_t kLeaf = 256;
  static constexpr uint16_t kFirstEmpty = 512;
  static constexpr uint16_t kEmpty = 666;
  static constexpr uint32_t kNodes = 256;

  // What the next eight bits lead to from the root.
  struct Step {
    enum Kind : uint8_t { SYMBOL, NODE, EMPTY };
    Kind kind;
    // The bits used: the code's length for a symbol, 8 for a node, the bits up to an empty branch.
    uint8_t bits;
    // The symbol, or the node reached after eight bits.
    uint16_t value;
  };

  // Builds the tree from sixteen code counts (entry i: codes of length i + 1) and the symbols in
  // that order. Counts that no prefix code has (a code of length k reaching 2^k, a code running
  // through a shorter one), more than 256 codes or more than 256 nodes raise QVUtilException with
  // QV_STATUS_MG2_CODE_OVERFLOW.
  MG2HuffmanTree(const uint8_t *counts, const uint8_t *symbols);

  // The entry of a node's 0-branch (bit 0) or 1-branch (bit 1).
  uint16_t branch(uint32_t bit, uint32_t node) const { return branches_[bit][node]; }
  const Step &step(uint8_t nextBits) const { return steps_[nextBits]; }

 private:
  void insert(uint32_t code, uint32_t length, uint8_t symbol, uint32_t &nodes);
  void buildSteps();

  uint16_t branches_[2][kNodes];
  Step steps_[256];
};

}  // namespace Quovane
