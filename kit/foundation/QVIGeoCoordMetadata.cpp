// The geo coordinate's bridge to the metadata items, through the standard accessors.
#include "QVIGeoCoord.h"
#include "QVIMetadataReadAccessor.h"
#include "QVIMetadataWriteAccessor.h"

namespace Quovane {

QVStatusCode QVIGeoCoord::readFromMetadata(const QVIMetadataDatabase &db, bool &found) {
  const QVStatusCode status = QVIMetadataReadAccessor(db).getGeoCoord(*this);
  found = status == QV_STATUS_SUCCESS;
  return status == QV_STATUS_METADATA_NOT_FOUND ? QV_STATUS_SUCCESS : status;
}

QVStatusCode QVIGeoCoord::writeToMetadata(QVIMetadataDatabase &db) const {
  return QVIMetadataWriteAccessor(db).setGeoCoord(*this);
}

}  // namespace Quovane
