/*
 * Turns coefficients into symbols with optional raw bits, which countSymbols tallies for building
 * a code and writeSymbols then writes with that code. Zeros are only counted until a non-zero
 * value or the end of the block flushes them as a run.
 */
#include "MG2SymbolCoder.h"

#include <cstdlib>
#include <stdexcept>

#include "MG2BitWriter.h"

namespace MG2Test {

namespace {

void addRun(uint64_t run, std::vector<MG2Symbol> &out) {
  while (run > 0) {
    if (run <= 100) {
      out.push_back(MG2Symbol{uint8_t(run), 0, 0});
      return;
    }
    // Long runs are cut into parts: 65600 zeros become symbol 106 with raw 65535, then the plain
    // symbol 65.
    const uint32_t part = uint32_t(run > 65535 ? 65535 : run);
    out.push_back(part <= 255 ? MG2Symbol{105, 8, part} : MG2Symbol{106, 16, part});
    run -= part;
  }
}

}  // namespace

std::vector<MG2Symbol> codeBlockSymbols(const std::vector<int32_t> &coefficients) {
  std::vector<MG2Symbol> out;
  uint64_t run = 0;
  for (int32_t v : coefficients) {
    if (v == 0) {
      ++run;
      continue;
    }
    addRun(run, out);
    run = 0;
    // Widened first, because the lowest int32_t has no positive counterpart in 32 bits.
    const uint32_t magnitude = uint32_t(std::abs(int64_t(v)));
    // These values map to symbols 107 to 255, just above the run and raw-value symbols.
    if (v >= -73 && v <= 75) {
      out.push_back(MG2Symbol{uint8_t(180 + v), 0, 0});
    } else if (magnitude <= 255) {
      out.push_back(MG2Symbol{uint8_t(v > 0 ? 101 : 102), 8, magnitude});
    } else if (magnitude <= 65535) {
      out.push_back(MG2Symbol{uint8_t(v > 0 ? 103 : 104), 16, magnitude});
    } else {
      throw std::invalid_argument("coefficient out of range; use a larger quantisation factor");
    }
  }
  addRun(run, out);
  return out;
}

void countSymbols(const std::vector<MG2Symbol> &symbols, std::vector<uint64_t> &frequencies) {
  // Existing counts stay, so several blocks can be tallied for one shared code.
  frequencies.resize(256, 0);
  for (const MG2Symbol &s : symbols) ++frequencies[s.symbol];
}

std::vector<uint8_t> writeSymbols(const std::vector<MG2Symbol> &symbols, const MG2HuffmanCode &code) {
  MG2BitWriter writer;
  for (const MG2Symbol &s : symbols) {
    writer.put(code.codes[s.symbol], code.lengths[s.symbol]);
    if (s.rawBits != 0) writer.put(s.raw, s.rawBits);
  }
  return writer.finish();
}

}  // namespace MG2Test
