// Typed get and set of single metadata values and vectors. The metadata type is bound to the native
// type of the value (uint8_t ... double, and const char * for ASCII texts), so a mismatch cannot compile.
#pragma once

#include <cstdint>
#include <cstring>

#include "QVIMetadataDatabase.h"
#include "QVIMetadataTag.h"
#include "QVIMetadataType.h"
#include "QVStatus.h"

namespace Quovane {

template <typename T>
struct QVIMetadataTypeOf;
template <>
struct QVIMetadataTypeOf<uint8_t> {
  static constexpr QVIMetadataType value = QVI_METADATA_UINT8;
};
template <>
struct QVIMetadataTypeOf<int8_t> {
  static constexpr QVIMetadataType value = QVI_METADATA_SINT8;
};
template <>
struct QVIMetadataTypeOf<uint16_t> {
  static constexpr QVIMetadataType value = QVI_METADATA_UINT16;
};
template <>
struct QVIMetadataTypeOf<int16_t> {
  static constexpr QVIMetadataType value = QVI_METADATA_SINT16;
};
template <>
struct QVIMetadataTypeOf<uint32_t> {
  static constexpr QVIMetadataType value = QVI_METADATA_UINT32;
};
template <>
struct QVIMetadataTypeOf<int32_t> {
  static constexpr QVIMetadataType value = QVI_METADATA_SINT32;
};
template <>
struct QVIMetadataTypeOf<uint64_t> {
  static constexpr QVIMetadataType value = QVI_METADATA_UINT64;
};
template <>
struct QVIMetadataTypeOf<int64_t> {
  static constexpr QVIMetadataType value = QVI_METADATA_SINT64;
};
template <>
struct QVIMetadataTypeOf<float> {
  static constexpr QVIMetadataType value = QVI_METADATA_FLOAT32;
};
template <>
struct QVIMetadataTypeOf<double> {
  static constexpr QVIMetadataType value = QVI_METADATA_FLOAT64;
};
template <>
struct QVIMetadataTypeOf<const char *> {
  static constexpr QVIMetadataType value = QVI_METADATA_ASCII;
};

// Replaces any item of that name with a new item of the given shape. The new item is built before
// the old one goes, so values borrowed from the old item may be passed back in. QV_STATUS_NULL_ARGUMENT
// for a null name (a tag outside the tag table) or a null text; QV_STATUS_OUT_OF_MEMORY when the item
// cannot be built.
QVStatusCode replaceMetadataItem(QVIMetadataDatabase &db, const char *name, QVIMetadataType type, const void *values,
                                 uint32_t numDims, const uint32_t *dims);
// The item of that name and type: the lookup's status, or QV_STATUS_METADATA_WRONG_TYPE.
QVStatusCode findMetadataItem(const QVIMetadataDatabase &db, const char *name, QVIMetadataType type,
                              const QVIMetadataItem *&item);

template <typename T>
QVStatusCode setMetadataScalar(QVIMetadataDatabase &db, const char *name, T value) {
  const uint32_t one = 1;
  return replaceMetadataItem(db, name, QVIMetadataTypeOf<T>::value, &value, 1, &one);
}

template <typename T>
QVStatusCode setMetadataVector(QVIMetadataDatabase &db, const char *name, const T *values, uint32_t count) {
  static_assert(QVIMetadataTypeOf<T>::value != QVI_METADATA_ASCII, "texts are stored as scalars only");
  return replaceMetadataItem(db, name, QVIMetadataTypeOf<T>::value, values, 1, &count);
}

// The item's first value. QV_STATUS_METADATA_WRONG_SHAPE when it holds none.
template <typename T>
QVStatusCode getMetadataScalar(const QVIMetadataDatabase &db, const char *name, T &value) {
  const QVIMetadataItem *item = nullptr;
  const QVStatusCode status = findMetadataItem(db, name, QVIMetadataTypeOf<T>::value, item);
  if (status != QV_STATUS_SUCCESS) return status;
  if (item->getNumElements() == 0) return QV_STATUS_METADATA_WRONG_SHAPE;
  uint32_t numDims = 0;
  const uint32_t *dims = nullptr;
  std::memcpy(&value, item->getArrayData(numDims, dims), sizeof(T));
  return QV_STATUS_SUCCESS;
}

// The item's own values, borrowed. QV_STATUS_METADATA_NOT_VECTOR (outputs untouched) unless the item
// has exactly one dimension.
template <typename T>
QVStatusCode getMetadataVector(const QVIMetadataDatabase &db, const char *name, const T *&values, uint32_t &count) {
  static_assert(QVIMetadataTypeOf<T>::value != QVI_METADATA_ASCII, "texts are stored as scalars only");
  const QVIMetadataItem *item = nullptr;
  const QVStatusCode status = findMetadataItem(db, name, QVIMetadataTypeOf<T>::value, item);
  if (status != QV_STATUS_SUCCESS) return status;
  if (!item->isVector()) return QV_STATUS_METADATA_NOT_VECTOR;
  values = static_cast<const T *>(item->getVectorData(count));
  return QV_STATUS_SUCCESS;
}

template <typename T>
QVStatusCode setMetadataScalar(QVIMetadataDatabase &db, QVIMetadataTag tag, T value) {
  return setMetadataScalar<T>(db, metadataNameFromTag(tag), value);
}

template <typename T>
QVStatusCode setMetadataVector(QVIMetadataDatabase &db, QVIMetadataTag tag, const T *values, uint32_t count) {
  return setMetadataVector<T>(db, metadataNameFromTag(tag), values, count);
}

template <typename T>
QVStatusCode getMetadataScalar(const QVIMetadataDatabase &db, QVIMetadataTag tag, T &value) {
  return getMetadataScalar<T>(db, metadataNameFromTag(tag), value);
}

template <typename T>
QVStatusCode getMetadataVector(const QVIMetadataDatabase &db, QVIMetadataTag tag, const T *&values, uint32_t &count) {
  return getMetadataVector<T>(db, metadataNameFromTag(tag), values, count);
}

}  // namespace Quovane
