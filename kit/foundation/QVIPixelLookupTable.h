// A per-band table of pixel entries. The inherited pixel describes the layout of one entry; the
// table holds the bands one after another: entry i of band b starts at (b x entries + i) x entry size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "QVIPixel.h"

namespace Quovane {

class QVIPixelLookupTable : public QVIPixel {
 public:
  QVIPixelLookupTable(const QVIPixel &entryLayout, uint32_t numEntries);
  QVIPixelLookupTable(const QVIPixelLookupTable &other);
  QVIPixelLookupTable &operator=(const QVIPixelLookupTable &) = delete;
  ~QVIPixelLookupTable() override;

  uint32_t getNumEntries() const { return numEntries_; }
  const unsigned char *getTable() const { return table_; }
  // Bytes of the whole table (0 when the layout's bands disagree in data type).
  size_t getTableSize() const { return tableSize_; }
  // Copies a whole table from `bytes`; a null source changes nothing.
  void setTable(const void *bytes);
  // Index at or beyond the entry count: setEntry writes nothing, getEntry answers null.
  void setEntry(uint32_t index, const QVIPixel &pixel);
  // A new pixel that the caller owns, or null when it cannot be allocated.
  QVIPixel *getEntry(uint32_t index) const;

 private:
  void allocateTable(const unsigned char *source);
  uint32_t entrySize() const { return sampleTypeNumBytes(getDataType()); }
  // Bytes of one entry that a sample value holds.
  uint32_t entryValueBytes() const;

  uint32_t numEntries_;
  size_t tableSize_;
  unsigned char *table_;
};

}  // namespace Quovane
