/*
 * Looks items up by name and reports each failure as a status. Reads go through findTyped, which
 * checks the type before readValue casts the item's data; writes ask hasItem first, so that an
 * absent item does not count as a failed removal.
 */
#include "QVIGeoMetadataItems.h"

namespace Quovane {
namespace QVIGeoMetadataItems {

QVStatusCode findTyped(const QVIMetadataDatabase &database, const char *name, QVIMetadataType type,
                       const QVIMetadataItem *&item) {
  const QVStatusCode status = database.getItemByName(name, item);
  if (status != QV_STATUS_SUCCESS) return status;
  return item->getDataType() == type ? QV_STATUS_SUCCESS : QV_STATUS_METADATA_WRONG_TYPE;
}

QVStatusCode readText(const QVIMetadataDatabase &database, const char *name, const char *&text) {
  // T is const char * here, so the item's data is read as an array of text pointers and the first
  // is returned.
  return readValue(database, name, QVI_METADATA_ASCII, text);
}

QVStatusCode replaceItem(QVIMetadataDatabase &database, const QVIMetadataItem &item) {
  if (database.hasItem(item.getName())) {
    const QVStatusCode status = database.removeItem(item.getName());
    if (status != QV_STATUS_SUCCESS) return status;
  }
  // The old item is already removed at this point; a failed add does not bring it back.
  return database.addItem(item);
}

QVStatusCode removePresent(QVIMetadataDatabase &database, std::initializer_list<const char *> names) {
  for (const char *name : names) {
    if (!database.hasItem(name)) continue;
    const QVStatusCode status = database.removeItem(name);
    if (status != QV_STATUS_SUCCESS) return status;
  }
  return QV_STATUS_SUCCESS;
}

}  // namespace QVIGeoMetadataItems
}  // namespace Quovane
