/*
 * Holds the two non-template steps beneath the typed metadata templates: one builds an item and
 * then swaps it in, the other looks one up and checks its type.
 */
#include "QVIMetadataTypedAccess.h"

#include <memory>
#include <new>

#include "QVUtilException.h"

namespace Quovane {

QVStatusCode replaceMetadataItem(QVIMetadataDatabase &db, const char *name, QVIMetadataType type, const void *values,
                                 uint32_t numDims, const uint32_t *dims) {
  if (!name) return QV_STATUS_NULL_ARGUMENT;
  std::unique_ptr<QVIMetadataItem> item;
  try {
    // The constructor reports bad input by throwing, while nothrow new reports lack of memory by a
    // null result, so both checks are needed.
    item.reset(new (std::nothrow) QVIMetadataItem(name, type, values, numDims, dims));
  } catch (const QVUtilException &e) {
    return e.getStatus();
  }
  if (!item) return QV_STATUS_OUT_OF_MEMORY;
  db.removeItem(name);
  return db.addItem(*item);
}

QVStatusCode findMetadataItem(const QVIMetadataDatabase &db, const char *name, QVIMetadataType type,
                              const QVIMetadataItem *&item) {
  const QVStatusCode status = db.getItemByName(name, item);
  if (status != QV_STATUS_SUCCESS) return status;
  return item->getDataType() == type ? QV_STATUS_SUCCESS : QV_STATUS_METADATA_WRONG_TYPE;
}

}  // namespace Quovane
