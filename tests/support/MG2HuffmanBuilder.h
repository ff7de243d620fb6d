// Test-only: a canonical Huffman code for the symbols of one band block, with lengths of at most 16
// bits, in the form a band block stores (code counts per length and the symbols in code order).
#pragma once

#include <cstdint>
#include <vector>

namespace MG2Test {

struct MG2HuffmanCode {
  uint8_t counts[16] = {};
  std::vector<uint8_t> symbols;
  // Per symbol: its code and length (0 for a symbol without code).
  uint32_t codes[256] = {};
  uint8_t lengths[256] = {};
};

// From the frequency of each of the 256 symbols; at least one frequency must be non-zero. A single
// symbol gets the one-bit code 0.
MG2HuffmanCode buildHuffmanCode(const std::vector<uint64_t> &frequencies);

// The canonical codes of given counts and symbols (the assignment of the JPEG standard, Annex C).
void assignCanonicalCodes(MG2HuffmanCode &code);

}  // namespace MG2Test
