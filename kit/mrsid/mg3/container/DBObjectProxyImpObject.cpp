/*
 * Cloning copies the held object as well, so that each implementation owns its own, while loading
 * merely lends out the pointer.
 */
#include "mg3/container/DBObjectProxyImpObject.h"

#include <new>

namespace Quovane {

DBObjectProxyImp *DBObjectProxyImpObject::clone() const {
  DBObject *copy = object_->clone();
  if (!copy) return nullptr;
  DBObjectProxyImp *imp = new (std::nothrow) DBObjectProxyImpObject(copy);
  if (!imp) delete copy;
  return imp;
}

QVStatusCode DBObjectProxyImpObject::load(DBObject *&out) {
  out = object_.get();
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
