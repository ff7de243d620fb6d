// The records of the status data store: each carries one value that describes the last error, tagged
// with its type.
#pragma once

#include <cstdint>
#include <memory>

#include "QVFilePath.h"
#include "QVStatus.h"

namespace Quovane {

class Record {
 public:
  explicit Record(uint32_t type) : type_(type) {}
  virtual ~Record() = default;
  uint32_t getType() const { return type_; }

 private:
  uint32_t type_;
};

template <uint32_t Tag, typename Value>
class ValueRecord : public Record {
 public:
  static const uint32_t type = Tag;
  explicit ValueRecord(const Value &value) : Record(Tag), value_(value) {}
  const Value &getValue() const { return value_; }

 private:
  Value value_;
};

typedef ValueRecord<2, QVStatusCode> RecordStatus;
typedef ValueRecord<3, uint32_t> RecordUint32;
typedef ValueRecord<4, int32_t> RecordInt32;
typedef ValueRecord<5, double> RecordDouble;
typedef ValueRecord<7, QVFilePath> RecordFileSpec;

// An owned copy of a text; null stays null.
class RecordString : public Record {
 public:
  static const uint32_t type = 6;
  explicit RecordString(const char *text);
  const char *getValue() const { return text_.get(); }

 private:
  std::unique_ptr<char[]> text_;
};

}  // namespace Quovane
