/*
 * Copies, writes and hands out an object that is already in memory, falling back on the kept
 * source only for writing.
 */
#include "mg3/database/DBObjectProxyImpObject.h"

#include <memory>
#include <new>

namespace Quovane {

DBObjectProxyImp *DBObjectProxyImpObject::clone() const {
  std::unique_ptr<DBObject> copy(object_->clone());
  if (!copy) return nullptr;
  std::unique_ptr<DBObjectProxyImp> source(source_ ? source_->clone() : nullptr);
  if (source_ && !source) return nullptr;
  // The constructor takes raw pointers, so both copies stay owned here until the allocation has
  // succeeded; a null result frees them.
  DBObjectProxyImpObject *imp = new (std::nothrow) DBObjectProxyImpObject(copy.get(), source.get());
  if (imp) {
    copy.release();
    source.release();
  }
  return imp;
}

QVStatusCode DBObjectProxyImpObject::writePayload(const DBObjectType &type, QVIOStreamInf &stream) {
  return (object_->canWrite() || !source_) ? object_->write(stream) : source_->writePayload(type, stream);
}

QVStatusCode DBObjectProxyImpObject::load(const DBObjectType &, DBObjectFactory &, DBObject *&out) {
  // The object stays owned by this implementation.
  out = object_.get();
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
