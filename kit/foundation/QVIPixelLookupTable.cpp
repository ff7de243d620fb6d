/*
 * Stores pixel entries band by band in one byte block whose size is fixed at construction. The
 * inherited pixel supplies the band count and data type from which offsets are worked out, and
 * values move as raw bytes without conversion. The inherited samples must keep their data type,
 * because the entry size is derived anew on each call while tableSize_ is not.
 */
#include "QVIPixelLookupTable.h"

#include <cstring>
#include <limits>
#include <new>

#include "QVUtilException.h"

namespace Quovane {

QVIPixelLookupTable::QVIPixelLookupTable(const QVIPixel &entryLayout, uint32_t numEntries)
    : QVIPixel(entryLayout), numEntries_(numEntries), tableSize_(0), table_(nullptr) {
  allocateTable(nullptr);
}

QVIPixelLookupTable::QVIPixelLookupTable(const QVIPixelLookupTable &other)
    : QVIPixel(other), numEntries_(other.numEntries_), tableSize_(0), table_(nullptr) {
  allocateTable(other.table_);
}

QVIPixelLookupTable::~QVIPixelLookupTable() { delete[] table_; }

void QVIPixelLookupTable::allocateTable(const unsigned char *source) {
  // The entry count may come from a file, so the size is computed without overflow.
  const size_t perBand = static_cast<size_t>(getNumBands()) * entrySize();
  // Dividing the limit tests the product before it is formed; perBand is 0 for a layout without
  // bands or with mixed types and must not be the divisor.
  if (perBand != 0 && numEntries_ > std::numeric_limits<size_t>::max() / perBand)
    throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
  tableSize_ = perBand * numEntries_;
  // The trailing parentheses zero the block, so entries that were never set read as 0.
  table_ = new (std::nothrow) unsigned char[tableSize_]();
  if (!table_) throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
  if (source) std::memcpy(table_, source, tableSize_);
}

void QVIPixelLookupTable::setTable(const void *bytes) {
  // The source must supply tableSize_ bytes in the same band-by-band order.
  if (bytes) std::memcpy(table_, bytes, tableSize_);
}

uint32_t QVIPixelLookupTable::entryValueBytes() const {
  const uint32_t size = entrySize();
  return size < QVISample::kValueCapacity ? size : QVISample::kValueCapacity;
}

void QVIPixelLookupTable::setEntry(uint32_t index, const QVIPixel &pixel) {
  if (index >= numEntries_) return;
  const size_t size = entrySize();
  const uint16_t bands = pixel.getNumBands() < getNumBands() ? pixel.getNumBands() : getNumBands();
  // With 256 entries of 2 bytes, entry 5 of band 1 lies at (256 + 5) x 2 = 522. Bands that the
  // given pixel lacks keep their old entry.
  for (uint16_t band = 0; band < bands; ++band)
    std::memcpy(table_ + (static_cast<size_t>(band) * numEntries_ + index) * size, pixel.getSampleValueAddr(band),
                entryValueBytes());
}

QVIPixel *QVIPixelLookupTable::getEntry(uint32_t index) const {
  if (index >= numEntries_) return nullptr;
  QVIPixel *entry = nullptr;
  try {
    // The cast picks the base copy constructor, so the entry gets the layout without the table.
    // nothrow covers only the object itself; its sample array reports failure by throwing, hence
    // the catch.
    entry = new (std::nothrow) QVIPixel(*static_cast<const QVIPixel *>(this));
  } catch (const QVUtilException &) {
    return nullptr;
  }
  if (!entry) return nullptr;
  const size_t size = entrySize();
  for (uint16_t band = 0; band < getNumBands(); ++band)
    std::memcpy(entry->getSampleValueAddr(band), table_ + (static_cast<size_t>(band) * numEntries_ + index) * size,
                entryValueBytes());
  return entry;
}

}  // namespace Quovane
