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
  QVIMetadataItem(const char *name, QVIMetadataType type, const void *values, uint32_t numDims, const uint32_t *dims);
  QVIMetadataItem(QVIMetadataTag tag, QVIMetadataType type, const void *value);
  QVIMetadataItem(QVIMetadataTag tag, QVIMetadataType type, const void *values, uint32_t count);
  QVIMetadataItem(QVIMetadataTag tag, QVIMetadataType type, const void *values, uint32_t numDims, const uint32_t *dims);
  QVIMetadataItem(const QVIMetadataItem &other);
  QVIMetadataItem &operator=(const QVIMetadataItem &) = delete;
  ~QVIMetadataItem();

  const char *getName() const { return name_; }
  QVIMetadataType getDataType() const { return type_; }
  uint32_t getNumDims() const { return numDims_; }
  const uint32_t *getDims() const { return dims_; }
  // The product of the dimensions (1 for none).
  size_t getNumElements() const { return numElements_; }

  bool isScalar() const { return numDims_ == 1 && dims_[0] == 1; }
  bool isVector() const { return numDims_ == 1; }
  bool isArray() const { return true; }
  // Null unless the item is a scalar.
  const void *getScalarData() const { return isScalar() ? data_ : nullptr; }
  // Null, and `length` untouched, unless the item has exactly one dimension.
  const void *getVectorData(uint32_t &length) const;
  const void *getArrayData(uint32_t &numDims, const uint32_t *&dims) const;
  // Element size x elements; for ASCII the pointer array.
  size_t getDataSize() const { return numElements_ * metadataTypeNumBytes(type_); }
  uint32_t getSerializedSize() const;

 private:
  void init(const char *name, const void *values, const uint32_t *dims);
  void copyValues(const void *values);
  void freeAll();

  char *name_;
  QVIMetadataType type_;
  uint32_t numDims_;
  uint32_t *dims_;
  size_t numElements_;
  void *data_;
};

}  // namespace Quovane
