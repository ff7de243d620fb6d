// The base of the readers that fill a metadata database from a source of their own.
#pragma once

#include "QVIMetadataDatabase.h"
#include "QVStatus.h"

namespace Quovane {

class QVIMetadataReader {
 public:
  // The database is borrowed.
  explicit QVIMetadataReader(QVIMetadataDatabase &db) : db_(&db) {}
  virtual ~QVIMetadataReader() = default;
  virtual QVStatusCode read() = 0;

 protected:
  QVIMetadataDatabase *db_;
};

}  // namespace Quovane
