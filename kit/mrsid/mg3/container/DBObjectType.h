// The abstract type of an object of a packet database: what a proxy knows of its object before it is
// loaded, and what a query template is matched against.
#pragma once

#include <cstdint>

#include "QVIOStreamInf.h"
#include "QVStatus.h"

namespace Quovane {

class DBObjectType {
 public:
  virtual ~DBObjectType() {}
  // A new copy owned by the caller, or null when out of memory.
  virtual DBObjectType *clone() const = 0;
  virtual bool matches(const DBObjectType &other) const = 0;
  // Reads the type's header at the stream's position; -1 in the payload length means to the end.
  virtual QVStatusCode read(QVIOStreamInf &stream, int64_t &payloadLength) = 0;
  // After a read: true for the shortest header, made of zero bytes only, which each three zero bytes of
  // a run of them read as.
  virtual bool isZeroHeader(int64_t payloadLength) const = 0;
  virtual QVStatusCode patchLength(QVIOStreamInf &stream, int64_t lengthPosition, uint64_t payloadLength) const = 0;
  virtual QVStatusCode write(QVIOStreamInf &stream, int64_t &lengthPosition) const = 0;
};

}  // namespace Quovane
