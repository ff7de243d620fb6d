// What makes the objects of a database's types: the database itself, as its proxies and their
// implementations see it when they load an object.
#pragma once

#include "mg3/database/DBObject.h"

namespace Quovane {

class DBObjectFactory {
 public:
  virtual ~DBObjectFactory() {}
  // A new object for the type, owned by the caller: QV_STATUS_MG3_INVALID_STATE when no class reads
  // objects of the type, QV_STATUS_MG3_OUT_OF_MEMORY when one cannot be allocated.
  virtual QVStatusCode newObject(const DBObjectType &type, DBObject *&out) = 0;
};

}  // namespace Quovane
