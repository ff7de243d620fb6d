// The abstract type of an object of a packet database: what a proxy knows of its object before it is
// loaded, and what a query template is matched against.
#pragma once

#include <cstddef>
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
  // The key under which a database indexes the packets of a stored type, and under which a template
  // finds its candidates: a template matches only types of its key and types without one. False for a
  // type that matches types of more than one key (an "any" in a field of the key).
  virtual bool indexKey(uint64_t &key) const = 0;
  // Reads the type's header at the stream's position; -1 in the payload length means to the end.
  virtual QVStatusCode read(QVIOStreamInf &stream, int64_t &payloadLength) = 0;
  // The same from bytes in memory that begin at the stream's `position`: size is the bytes the header
  // took. QV_STATUS_MG3_READ_FAILED when the `available` bytes are too few for it.
  virtual QVStatusCode parse(const uint8_t *bytes, size_t available, int64_t position, size_t &size,
                             int64_t &payloadLength) = 0;
  // The most bytes a header of this kind takes.
  virtual size_t longestHeader() const = 0;
  // After a read: true for the shortest header, made of zero bytes only, which each three zero bytes of
  // a run of them read as.
  virtual bool isZeroHeader(int64_t payloadLength) const = 0;
  // Equal in everything a clone keeps but the position: two empty packets of equal types answer every
  // query alike, so that a scan counts the repeats of one in a single proxy. The hash follows it.
  virtual bool sameKey(const DBObjectType &other) const = 0;
  virtual size_t keyHash() const = 0;
  // Clears in the mask, one byte for each of the `size` bytes of a header of this kind, those of the
  // bytes that a scan keeps nothing of: two headers alike but for them are the same packet again.
  virtual void clearUnkeptBytes(const uint8_t *header, size_t size, uint8_t *mask) const = 0;
  virtual QVStatusCode patchLength(QVIOStreamInf &stream, int64_t lengthPosition, uint64_t payloadLength) const = 0;
  virtual QVStatusCode write(QVIOStreamInf &stream, int64_t &lengthPosition) const = 0;
};

}  // namespace Quovane
