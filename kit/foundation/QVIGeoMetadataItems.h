// Reads and writes of the single metadata items that the coordinate-system translations use, with the
// kit's metadata statuses: QV_STATUS_METADATA_NOT_FOUND when an item is absent and
// QV_STATUS_METADATA_WRONG_TYPE when it holds another type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "QVIMetadataDatabase.h"
#include "QVIMetadataItem.h"
#include "QVStatus.h"

namespace Quovane {
namespace QVIGeoMetadataItems {

QVStatusCode findTyped(const QVIMetadataDatabase &database, const char *name, QVIMetadataType type,
                       const QVIMetadataItem *&item);

// The first value of a numeric item of the given type, whose native type T matches it.
template <typename T>
QVStatusCode readValue(const QVIMetadataDatabase &database, const char *name, QVIMetadataType type,
                       T &value) {
  const QVIMetadataItem *item = nullptr;
  const QVStatusCode status = findTyped(database, name, type, item);
  if (status != QV_STATUS_SUCCESS) return status;
  if (item->getNumElements() == 0) return QV_STATUS_METADATA_WRONG_SHAPE;
  uint32_t numDims = 0;
  const uint32_t *dims = nullptr;
  value = *static_cast<const T *>(item->getArrayData(numDims, dims));
  return QV_STATUS_SUCCESS;
}

// The first text of an ASCII item, borrowed from the item.
QVStatusCode readText(const QVIMetadataDatabase &database, const char *name, const char *&text);

// Stores the item in place of one of the same name.
QVStatusCode replaceItem(QVIMetadataDatabase &database, const QVIMetadataItem &item);

// Removes those of the named items that are present, in order; the first failure ends it.
QVStatusCode removePresent(QVIMetadataDatabase &database, std::initializer_list<const char *> names);

}  // namespace QVIGeoMetadataItems
}  // namespace Quovane
