/*
 * Gets a proxy's object from a shared delegate, afresh for each load or write, and passes the
 * delegate's failures on; clones ask the same delegate.
 */
#include "mg3/database/DBObjectProxyImpIndirectObject.h"

#include <memory>
#include <new>

namespace Quovane {

DBObjectProxyImp *DBObjectProxyImpIndirectObject::clone() const {
  return new (std::nothrow) DBObjectProxyImpIndirectObject(delegate_);
}

QVStatusCode DBObjectProxyImpIndirectObject::load(const DBObjectType &type, DBObjectFactory &, DBObject *&out) {
  return delegate_->createObject(type, out);
}

QVStatusCode DBObjectProxyImpIndirectObject::writePayload(const DBObjectType &type, QVIOStreamInf &stream) {
  DBObject *object = nullptr;
  const QVStatusCode status = delegate_->createObject(type, object);
  if (status != QV_STATUS_SUCCESS) return status;
  // The object was made for this write alone, so it is destroyed on return whether or not writing
  // succeeds.
  std::unique_ptr<DBObject> owned(object);
  return owned->write(stream);
}

}  // namespace Quovane
