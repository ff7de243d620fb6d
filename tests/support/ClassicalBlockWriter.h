// Test-only writer of classical metadata blocks: big-endian records of named, typed values, with
// switches for the malformed blocks that readers must refuse.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace metadatatest {

class ClassicalBlockWriter {
 public:
  // Classical type codes.
  enum Code : uint32_t {
    UINT8 = 1,
    UINT16 = 2,
    UINT32 = 3,
    ASCII = 5,
    FLOAT32 = 6,
    FLOAT64 = 7,
    SINT8 = 8,
    SINT16 = 9,
    SINT32 = 10
  };

  explicit ClassicalBlockWriter(uint16_t version = 1, uint16_t secondField = 0);
  // A block with one record of each type code (A::U8, A::U16, ... A::S32), of one, two and no
  // dimensions, and no end record yet.
  static ClassicalBlockWriter everyType();

  // A record whose count is the number of values. Values of 2, 4 and 8 bytes are written
  // big-endian; floats and doubles as their IEEE-754 bit patterns.
  template <typename T>
  ClassicalBlockWriter &numeric(const std::string &name, Code code, const std::vector<T> &values,
                                const std::vector<uint32_t> &dims) {
    head(name, code, static_cast<uint32_t>(values.size()), dims);
    for (const T &value : values) {
      uint64_t bits = 0;
      std::memcpy(&bits, &value, sizeof(T));
      bigEndian(bits, sizeof(T));
    }
    return *this;
  }
  ClassicalBlockWriter &texts(const std::string &name, const std::vector<std::string> &values,
                              const std::vector<uint32_t> &dims);
  // Any fields, for malformed records: the value bytes are written as given.
  ClassicalBlockWriter &raw(const std::string &name, uint32_t code, uint32_t count, int32_t numDims,
                            const std::vector<uint32_t> &dims, const std::vector<uint8_t> &valueBytes);
  // The two ends: the "IMAGE::EOM" record, or a lead followed by an empty name.
  ClassicalBlockWriter &endRecord();
  ClassicalBlockWriter &emptyName();
  ClassicalBlockWriter &bytes(const std::vector<uint8_t> &more);

  const std::vector<uint8_t> &data() const { return data_; }

 private:
  void head(const std::string &name, uint32_t code, uint32_t count, const std::vector<uint32_t> &dims);
  void bigEndian(uint64_t value, size_t size);

  std::vector<uint8_t> data_;
};

}  // namespace metadatatest
