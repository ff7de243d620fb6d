// Data of the dither table. Row 0 begins with the four values that images coded with dither are
// known to use. The others are not known to us, so every other entry comes from a fixed generator
// of our own: entry (row, column) takes the index row x 128 + column through the 32-bit finaliser of
// MurmurHash3 (after an odd multiplier and offset), and its top 23 bits u give u x 2^-24 - 0.25,
// a value in [-0.25, 0.25) that a float holds exactly. Files coded with dither therefore decode to
// within half a quantisation step of a decoder that has the original table.
#include "mg2/transform/MG2DitherTable.h"

namespace Quovane {

namespace {

constexpr float kKnownValues[] = {-0.16458599f, 0.12495100f, -0.20181400f, 0.18523300f};

constexpr float generatedValue(uint32_t index) {
  uint32_t h = index * 0x9E3779B9u + 0x7F4A7C15u;
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return float(h >> 9) * (1.0f / 16777216.0f) - 0.25f;
}

constexpr MG2DitherTableData buildTable() {
  MG2DitherTableData table{};
  constexpr uint32_t size = MG2DitherTableData::kSize;
  for (uint32_t row = 0; row < size; ++row) {
    for (uint32_t column = 0; column < size; ++column) {
      table.values[row][column] = generatedValue(row * size + column);
    }
  }
  for (uint32_t column = 0; column < sizeof kKnownValues / sizeof kKnownValues[0]; ++column) {
    table.values[0][column] = kKnownValues[column];
  }
  return table;
}

}  // namespace

constexpr MG2DitherTableData mg2DitherTable = buildTable();

}  // namespace Quovane
