/*
 * Builds a canonical Huffman code as a binary tree, then condenses its first eight levels into a
 * table indexed by a byte. The constructor hands codes in increasing length to insert, which walks
 * from the root and adds inner nodes on the way. buildSteps reads the finished branches, so it has
 * to run last.
 */
#include "mg2/coding/MG2HuffmanTree.h"

#include "QVUtilException.h"
#include "mg2/format/MG2Format.h"

namespace Quovane {

namespace {

[[noreturn]] void refuse() { throw QVUtilException(QV_STATUS_MG2_CODE_OVERFLOW); }

}  // namespace

MG2HuffmanTree::MG2HuffmanTree(const uint8_t *counts, const uint8_t *symbols) {
  for (auto &side : branches_) {
    for (uint16_t &entry : side) entry = kEmpty;
  }
  // The canonical assignment: consecutive codes within a length, shifted left as the length grows.
  uint32_t code = 0;
  uint32_t codes = 0;
  // Node 0 is the root, so the first inner node added gets number 1.
  uint32_t nodes = 1;
  for (uint32_t length = 1; length <= MG2Format::kCodeLengths; ++length, code <<= 1) {
    for (uint32_t i = 0; i < counts[length - 1]; ++i, ++code) {
      // One code of length 1 and two of length 2 become 0, 10 and 11; a third of length 2 would be
      // 4, which no longer fits two bits.
      if (code >= (1u << length) || codes == MG2Format::kMaxSymbols) refuse();
      insert(code, length, symbols[codes++], nodes);
    }
  }
  buildSteps();
}

void MG2HuffmanTree::insert(uint32_t code, uint32_t length, uint8_t symbol, uint32_t &nodes) {
  uint32_t node = 0;
  for (uint32_t bit = length - 1; bit >= 1; --bit) {
    uint16_t &entry = branches_[(code >> bit) & 1][node];
    if (entry >= kFirstEmpty) {
      if (nodes == kNodes) refuse();
      entry = static_cast<uint16_t>(nodes++);
    } else if (entry >= kLeaf) {
      refuse();
    }
    node = entry;
  }
  uint16_t &leaf = branches_[code & 1][node];
  if (leaf < kFirstEmpty) refuse();
  leaf = static_cast<uint16_t>(kLeaf + symbol);
}

void MG2HuffmanTree::buildSteps() {
  for (uint32_t byte = 0; byte < 256; ++byte) {
    Step &step = steps_[byte];
    uint32_t node = 0;
    step = Step{Step::NODE, 8, 0};
    for (uint8_t used = 1; used <= 8; ++used) {
      const uint16_t entry = branches_[(byte >> (8 - used)) & 1][node];
      if (entry >= kFirstEmpty) {
        step = Step{Step::EMPTY, used, 0};
        break;
      }
      if (entry >= kLeaf) {
        // A code 10 ends here for the 64 bytes 128 to 191, each with 2 bits used.
        step = Step{Step::SYMBOL, used, static_cast<uint16_t>(entry - kLeaf)};
        break;
      }
      node = entry;
      step.value = entry;
    }
  }
}

}  // namespace Quovane
