#include "mg3/database/DBObjectProxyImpIndirectObject.h"

#include <new>

#include "mg3/database/DBObjectProxy.h"

namespace Quovane {

DBObjectProxyImp *DBObjectProxyImpIndirectObject::clone() const {
  return new (std::nothrow) DBObjectProxyImpIndirectObject(delegate_);
}

QVStatusCode DBObjectProxyImpIndirectObject::load(DBObject *&out) {
  return delegate_->createObject(owner_->getType(), out);
}

QVStatusCode DBObjectProxyImpIndirectObject::writePayload(QVIOStreamInf &stream) {
  DBObject *object = nullptr;
  const QVStatusCode status = load(object);
  if (status != QV_STATUS_SUCCESS) return status;
  std::unique_ptr<DBObject> owned(object);
  return owned->write(stream);
}

}  // namespace Quovane
