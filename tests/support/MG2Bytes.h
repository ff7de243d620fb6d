// Builds generation-2 test files byte by byte: big-endian values appended, and copies with single
// fields changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace MG2Test {

struct Bytes {
  std::vector<uint8_t> data;

  Bytes &u8(std::initializer_list<uint8_t> values) {
    data.insert(data.end(), values);
    return *this;
  }
  Bytes &u32(std::initializer_list<uint32_t> values) {
    for (uint32_t v : values) {
      data.insert(data.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
    }
    return *this;
  }
  Bytes &bytes(const std::vector<uint8_t> &values) {
    data.insert(data.end(), values.begin(), values.end());
    return *this;
  }
  size_t size() const { return data.size(); }
  // Writes the big-endian value over the four bytes at position.
  void setUint32(size_t position, uint32_t value) {
    for (int i = 0; i < 4; ++i) data.at(position + i) = uint8_t(value >> (24 - 8 * i));
  }
  // A copy with the big-endian value written over the four bytes at position.
  Bytes withUint32(size_t position, uint32_t value) const {
    Bytes copy = *this;
    copy.setUint32(position, value);
    return copy;
  }
  Bytes withByte(size_t position, uint8_t value) const {
    Bytes copy = *this;
    copy.data[position] = value;
    return copy;
  }
  Bytes prefix(size_t count) const { return Bytes{std::vector<uint8_t>(data.begin(), data.begin() + count)}; }
};

}  // namespace MG2Test
