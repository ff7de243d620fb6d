// The most-significant-plane table of a plane store: for every subblock that has stored planes, where its
// first stored plane lies, so that a subblock's planes are read without searching the file.
#pragma once

#include <cstdint>

#include "QVStatus.h"
#include "mg3/planes/MG3PlaneID.h"

namespace Quovane {

class MG3ImageInfo;
class MG3PlaneReader;

class MG3MSPTable {
 public:
  explicit MG3MSPTable(const MG3ImageInfo &info) : info_(info) {}
  virtual ~MG3MSPTable() = default;
  MG3MSPTable(const MG3MSPTable &) = delete;
  MG3MSPTable &operator=(const MG3MSPTable &) = delete;

  // Records the positions of a subblock's first stored plane (id names it); QV_STATUS_MG3_OUT_OF_MEMORY
  // on allocation failure.
  virtual QVStatusCode insert(const MG3PlaneID &id, uint64_t first, uint64_t second) = 0;
  // The first stored plane of the wanted subblock when it comes at or before the wanted band and plane;
  // found is false otherwise. The reader serves tables that read forward in the file.
  virtual QVStatusCode lookup(const MG3PlaneID &wanted, MG3PlaneReader &reader, bool &found, MG3PlaneID &id,
                              uint64_t &first, uint64_t &second) = 0;
  // True when the subblock has an entry (some plane of it is stored), without reading the file.
  virtual bool hasEntry(uint8_t subband, uint32_t subblock) const = 0;

 protected:
  // From start, a table entry at its positions first and second, on to the wanted subblock of the same row:
  // reads forward through the reader, from start or from the reader's last find when that lies between,
  // and has the reader remember what it finds. start and the positions then are the wanted subblock's
  // first stored plane; reached is false when it has none.
  static QVStatusCode readForward(MG3PlaneReader &reader, uint32_t wanted, MG3PlaneID &start, uint64_t &first,
                                  uint64_t &second, bool &reached);

  const MG3ImageInfo &info_;
};

}  // namespace Quovane
