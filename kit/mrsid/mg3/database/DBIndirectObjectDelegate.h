// The object source of an indirect-object proxy: creates the object for a type on demand. Shared by a
// proxy and its clones.
#pragma once

#include "mg3/database/DBObject.h"

namespace Quovane {

class DBIndirectObjectDelegate {
 public:
  virtual ~DBIndirectObjectDelegate() {}
  // A new object owned by the caller.
  virtual QVStatusCode createObject(const DBObjectType &type, DBObject *&out) = 0;
};

}  // namespace Quovane
