// Where a proxy's object comes from: base of the stream, object and indirect implementations. What an
// implementation needs of its proxy (the proxy's type, the database that makes its objects) it is given.
#pragma once

#include "mg3/database/DBObjectFactory.h"

namespace Quovane {

class DBObjectProxyImp {
 public:
  DBObjectProxyImp() {}
  virtual ~DBObjectProxyImp() {}
  DBObjectProxyImp(const DBObjectProxyImp &) = delete;
  DBObjectProxyImp &operator=(const DBObjectProxyImp &) = delete;

  // A copy for another proxy (which then owns it through DBObjectProxy::setImp), or null.
  virtual DBObjectProxyImp *clone() const = 0;
  // A new object of the proxy's type owned by the caller, made by the factory where it is read.
  virtual QVStatusCode load(const DBObjectType &type, DBObjectFactory &factory, DBObject *&out) = 0;
  // The object when it is in memory, else null.
  virtual DBObject *loadedObject() = 0;
  virtual QVStatusCode writePayload(const DBObjectType &type, QVIOStreamInf &stream) = 0;
};

}  // namespace Quovane
