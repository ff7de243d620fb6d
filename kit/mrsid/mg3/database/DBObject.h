// Base of every object of a packet database: it owns its type and reads itself from a payload.
#pragma once

#include <cstdint>
#include <memory>

#include "mg3/database/DBObjectType.h"

namespace Quovane {

class DBObject {
 public:
  // Takes ownership of the type (a clone made by the caller).
  explicit DBObject(DBObjectType *type) : type_(type) {}
  virtual ~DBObject() {}
  DBObject(const DBObject &) = delete;
  DBObject &operator=(const DBObject &) = delete;

  virtual bool typeMatches(const DBObject &other) const { return type_->matches(*other.type_); }
  // A new copy owned by the caller, or null when out of memory.
  virtual DBObject *clone() const = 0;
  // The payload starts at the stream's position; a length of -1 means it runs to the end of the stream.
  virtual QVStatusCode read(QVIOStreamInf &stream, int64_t payloadLength) = 0;
  virtual QVStatusCode write(QVIOStreamInf &stream) = 0;
  // False for objects that keep too little of their payload to write it again; a loaded proxy then
  // copies their payload from where it was read.
  virtual bool canWrite() const { return true; }

  const DBObjectType &getObjectType() const { return *type_; }

 private:
  std::unique_ptr<DBObjectType> type_;
};

}  // namespace Quovane
