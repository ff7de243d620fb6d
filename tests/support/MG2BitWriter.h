// Test-only: writes the entropy-coded bits of one code block, most significant first, with a 00
// stuffed after every FF byte and the last byte padded with 1-bits.
#pragma once

#include <cstdint>
#include <vector>

namespace MG2Test {

class MG2BitWriter {
 public:
  // The count low bits of value, highest first.
  void put(uint32_t value, uint32_t count);
  // Pads and returns the bytes; the writer is empty afterwards.
  std::vector<uint8_t> finish();

 private:
  void emit(uint8_t byte);

  std::vector<uint8_t> bytes_;
  uint32_t current_ = 0;
  uint32_t filled_ = 0;
};

}  // namespace MG2Test
