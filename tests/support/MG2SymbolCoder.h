// Test-only: the symbols of a code block's coefficients in raster order (zero runs, short values and
// raw 8- and 16-bit values), counted for a Huffman code and then written with it.
#pragma once

#include <cstdint>
#include <vector>

#include "MG2HuffmanBuilder.h"

namespace MG2Test {

struct MG2Symbol {
  uint8_t symbol;
  // Raw bits that follow the code (8 or 16 of them), 0 when none.
  uint8_t rawBits;
  uint32_t raw;
};

// Every coefficient is covered, a trailing run of zeros included. Throws std::invalid_argument for a
// magnitude above 65535.
std::vector<MG2Symbol> codeBlockSymbols(const std::vector<int32_t> &coefficients);

void countSymbols(const std::vector<MG2Symbol> &symbols, std::vector<uint64_t> &frequencies);

// The code block's bytes without its FF A3.
std::vector<uint8_t> writeSymbols(const std::vector<MG2Symbol> &symbols, const MG2HuffmanCode &code);

}  // namespace MG2Test
