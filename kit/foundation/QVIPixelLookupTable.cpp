#include "QVIPixelLookupTable.h"

#include <cstring>
#include <limits>
#include <new>

#include "QVUtilException.h"

namespace Quovane {

QVIPixelLookupTable::QVIPixelLookupTable(const QVIPixel &entryLayout, uint32_t numEntries)
    : QVIPixel(entryLayout), m_numEntries(numEntries), m_tableSize(0), m_table(nullptr) {
  allocateTable(nullptr);
}

QVIPixelLookupTable::QVIPixelLookupTable(const QVIPixelLookupTable &other)
    : QVIPixel(other), m_numEntries(other.m_numEntries), m_tableSize(0), m_table(nullptr) {
  allocateTable(other.m_table);
}

QVIPixelLookupTable::~QVIPixelLookupTable() { delete[] m_table; }

void QVIPixelLookupTable::allocateTable(const unsigned char *source) {
  // The entry count may come from a file, so the size is computed without overflow.
  const size_t perBand = static_cast<size_t>(getNumBands()) * entrySize();
  if (perBand != 0 && m_numEntries > std::numeric_limits<size_t>::max() / perBand)
    throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
  m_tableSize = perBand * m_numEntries;
  m_table = new (std::nothrow) unsigned char[m_tableSize]();
  if (!m_table) throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
  if (source) std::memcpy(m_table, source, m_tableSize);
}

void QVIPixelLookupTable::setTable(const void *bytes) {
  if (bytes) std::memcpy(m_table, bytes, m_tableSize);
}

uint32_t QVIPixelLookupTable::entryValueBytes() const {
  const uint32_t size = entrySize();
  return size < QVISample::kValueCapacity ? size : QVISample::kValueCapacity;
}

void QVIPixelLookupTable::setEntry(uint32_t index, const QVIPixel &pixel) {
  if (index >= m_numEntries) return;
  const size_t size = entrySize();
  const uint16_t bands = pixel.getNumBands() < getNumBands() ? pixel.getNumBands() : getNumBands();
  for (uint16_t band = 0; band < bands; ++band)
    std::memcpy(m_table + (static_cast<size_t>(band) * m_numEntries + index) * size,
                pixel.getSampleValueAddr(band), entryValueBytes());
}

QVIPixel *QVIPixelLookupTable::getEntry(uint32_t index) const {
  if (index >= m_numEntries) return nullptr;
  QVIPixel *entry = nullptr;
  try {
    entry = new (std::nothrow) QVIPixel(*static_cast<const QVIPixel *>(this));
  } catch (const QVUtilException &) {
    return nullptr;
  }
  if (!entry) return nullptr;
  const size_t size = entrySize();
  for (uint16_t band = 0; band < getNumBands(); ++band)
    std::memcpy(entry->getSampleValueAddr(band),
                m_table + (static_cast<size_t>(band) * m_numEntries + index) * size, entryValueBytes());
  return entry;
}

}  // namespace Quovane
