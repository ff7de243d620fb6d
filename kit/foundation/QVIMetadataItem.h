// One named, typed, multi-dimensional metadata value. The item owns deep copies of its name, its
// dimensions and its values (for ASCII, each text separately).
#pragma once

#include <cstddef>
#include <cstdint>

#include "QVIMetadataTag.h"
#include "QVIMetadataType.h"

namespace Quovane {

class QVIMetadataItem {
 public:
  // Every constructor copies what it is given and throws QVUtilException: QV_STATUS_OUT_OF_MEMORY
  // when a copy cannot be allocated, QV_STATUS_NULL_ARGUMENT for a null name (a tag that is not in
  // the tag table), or for null values or texts where there is something to copy.
  // A scalar: `value` points to one element (for ASCII, to one text pointer).
  QVIMetadataItem(const char *name, QVIMetadataType type, const void *value);
  QVIMetadataItem(const char *name, QVIMetadataType type, const void *values, uint32_t count);
  QVIMetadataItem(const char *name, QVIMetadataType type, const void *values, uint32_t numDims,
                  const uint32_t *dims);
  QVIMetadataItem(QVIMetadataTag tag, QVIMetadataType type, const void *value);
  QVIMetadataItem(QVIMetadataTag tag, QVIMetadataType type, const void *values, uint32_t count);
  QVIMetadataItem(QVIMetadataTag tag, QVIMetadataType type, const void *values, uint32_t numDims,
                  const uint32_t *dims);
  QVIMetadataItem(const QVIMetadataItem &other);
  QVIMetadataItem &operator=(const QVIMetadataItem &) = delete;
  ~QVIMetadataItem();

  const char *getName() const { return m_name; }
  QVIMetadataType getDataType() const { return m_type; }
  uint32_t getNumDims() const { return m_numDims; }
  const uint32_t *getDims() const { return m_dims; }
  // The product of the dimensions (1 for none).
  size_t getNumElements() const { return m_numElements; }

  bool isScalar() const { return m_numDims == 1 && m_dims[0] == 1; }
  bool isVector() const { return m_numDims == 1; }
  bool isArray() const { return true; }
  // Null unless the item is a scalar.
  const void *getScalarData() const { return isScalar() ? m_data : nullptr; }
  // Null, and `length` untouched, unless the item has exactly one dimension.
  const void *getVectorData(uint32_t &length) const;
  const void *getArrayData(uint32_t &numDims, const uint32_t *&dims) const;
  // Element size x elements; for ASCII the pointer array.
  size_t getDataSize() const { return m_numElements * metadataTypeNumBytes(m_type); }
  uint32_t getSerializedSize() const;

 private:
  void init(const char *name, const void *values, const uint32_t *dims);
  void copyValues(const void *values);
  void freeAll();

  char *m_name;
  QVIMetadataType m_type;
  uint32_t m_numDims;
  uint32_t *m_dims;
  size_t m_numElements;
  void *m_data;
};

}  // namespace Quovane
