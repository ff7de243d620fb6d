/*
 * Builds a metadata block in memory, byte by byte, for tests. The constructor puts two 16-bit
 * fields at the front and the other methods append after them, so the order of calls is the order
 * in the block. texts and endRecord are built on raw, which lays out a record from its name to its
 * values, with its integers big-endian. The appending methods return the writer itself, so that
 * calls chain.
 */
#include "ClassicalBlockWriter.h"

namespace metadatatest {

ClassicalBlockWriter::ClassicalBlockWriter(uint16_t version, uint16_t secondField) {
  bigEndian(version, 2);
  bigEndian(secondField, 2);
}

ClassicalBlockWriter ClassicalBlockWriter::everyType() {
  ClassicalBlockWriter w;
  w.numeric<uint8_t>("A::U8", UINT8, {200, 7}, {2})
      .numeric<uint16_t>("A::U16", UINT16, {0xBEEF}, {1})
      .numeric<uint32_t>("A::U32", UINT32, {0xDEADBEEF}, {1})
      .texts("A::TEXT", {"north", ""}, {2})
      .numeric<float>("A::F32", FLOAT32, {1.5f}, {1})
      .numeric<double>("A::F64", FLOAT64, {-2.25, 1e300, 0.5, 4}, {2, 2})
      .numeric<int8_t>("A::S8", SINT8, {-5}, {})
      .numeric<int16_t>("A::S16", SINT16, {-300}, {1})
      .numeric<int32_t>("A::S32", SINT32, {-70000}, {1});
  return w;
}

// Each string is stored with its terminating zero, so "north" and "" take 6 + 1 = 7 bytes under a
// count of 2.
ClassicalBlockWriter &ClassicalBlockWriter::texts(const std::string &name, const std::vector<std::string> &values,
                                                  const std::vector<uint32_t> &dims) {
  head(name, ASCII, static_cast<uint32_t>(values.size()), dims);
  for (const std::string &value : values) data_.insert(data_.end(), value.c_str(), value.c_str() + value.size() + 1);
  return *this;
}

// count and numDims are written as given and not compared with dims or valueBytes, so a record
// that contradicts itself can be made.
ClassicalBlockWriter &ClassicalBlockWriter::raw(const std::string &name, uint32_t code, uint32_t count, int32_t numDims,
                                                const std::vector<uint32_t> &dims,
                                                const std::vector<uint8_t> &valueBytes) {
  bigEndian(0, 4);
  data_.insert(data_.end(), name.c_str(), name.c_str() + name.size() + 1);
  bigEndian(code, 4);
  bigEndian(count, 4);
  bigEndian(static_cast<uint32_t>(numDims), 4);
  for (uint32_t dim : dims) bigEndian(dim, 4);
  data_.insert(data_.end(), valueBytes.begin(), valueBytes.end());
  return *this;
}

ClassicalBlockWriter &ClassicalBlockWriter::endRecord() { return raw("IMAGE::EOM", UINT8, 0, 0, {}, {}); }

// Stops after the name's terminating zero: no type, count or dimensions follow.
ClassicalBlockWriter &ClassicalBlockWriter::emptyName() {
  bigEndian(0, 4);
  data_.push_back(0);
  return *this;
}

ClassicalBlockWriter &ClassicalBlockWriter::bytes(const std::vector<uint8_t> &more) {
  data_.insert(data_.end(), more.begin(), more.end());
  return *this;
}

void ClassicalBlockWriter::head(const std::string &name, uint32_t code, uint32_t count,
                                const std::vector<uint32_t> &dims) {
  raw(name, code, count, static_cast<int32_t>(dims.size()), dims, {});
}

// Most significant byte first: 0xBEEF with size 2 appends 0xBE, then 0xEF. size must not exceed 8,
// or the shift would reach the width of value.
void ClassicalBlockWriter::bigEndian(uint64_t value, size_t size) {
  for (size_t i = size; i-- > 0;) data_.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace metadatatest
