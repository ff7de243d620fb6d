// Builds generation-2 test files byte by byte and serves them through a kit memory stream.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "QVIODynamicMemStream.h"
#include "QVIOStreamUtils.h"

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
  // A copy with the big-endian value written over the four bytes at position.
  Bytes withUint32(size_t position, uint32_t value) const {
    Bytes copy = *this;
    for (int i = 0; i < 4; ++i) copy.data[position + i] = uint8_t(value >> (24 - 8 * i));
    return copy;
  }
  Bytes withByte(size_t position, uint8_t value) const {
    Bytes copy = *this;
    copy.data[position] = value;
    return copy;
  }
  Bytes prefix(size_t count) const { return Bytes{std::vector<uint8_t>(data.begin(), data.begin() + count)}; }
};

// An open memory stream holding the bytes, positioned at its start.
inline std::unique_ptr<Quovane::QVIODynamicMemStream> streamOf(const Bytes &bytes) {
  std::unique_ptr<Quovane::QVIODynamicMemStream> stream(Quovane::QVIOStreamUtils::newMemoryStream());
  if (!bytes.data.empty()) stream->write(bytes.data.data(), static_cast<uint32_t>(bytes.data.size()));
  stream->seek(0, Quovane::QV_SEEK_FROM_START);
  return stream;
}

// Everything written to the stream so far.
inline std::vector<uint8_t> contentsOf(Quovane::QVIODynamicMemStream &stream) {
  const int64_t size = Quovane::QVIOStreamUtils::getSize(stream);
  std::vector<uint8_t> data(static_cast<size_t>(size));
  stream.seek(0, Quovane::QV_SEEK_FROM_START);
  if (size > 0) stream.read(data.data(), static_cast<uint32_t>(size));
  return data;
}

}  // namespace MG2Test
