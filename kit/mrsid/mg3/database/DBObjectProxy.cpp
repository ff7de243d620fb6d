/*
 * Loads a proxy's object on demand and writes its packet, both through the implementation the
 * proxy holds. The first successful load swaps that implementation for one that holds the object,
 * so later calls return the same object and equals can see it. Without an implementation, loading
 * and writing fail with an invalid state.
 */
#include "mg3/database/DBObjectProxy.h"

#include <new>

#include "mg3/database/DBObjectProxyImpObject.h"

namespace Quovane {

bool DBObjectProxy::equals(const DBObjectProxy &other) const {
  const DBObject *mine = imp_ ? imp_->loadedObject() : nullptr;
  const DBObject *theirs = other.imp_ ? other.imp_->loadedObject() : nullptr;
  return mine && theirs && mine->typeMatches(*theirs);
}

QVStatusCode DBObjectProxy::getObject(DBObject *&out) {
  if (!imp_) return QV_STATUS_MG3_INVALID_STATE;
  if (DBObject *loaded = imp_->loadedObject()) {
    out = loaded;
    return QV_STATUS_SUCCESS;
  }
  DBObject *object = nullptr;
  const QVStatusCode status = imp_->load(*type_, *database_, object);
  if (status != QV_STATUS_SUCCESS) return status;
  DBObjectProxyImpObject *holder = new (std::nothrow) DBObjectProxyImpObject(object, imp_.get());
  if (!holder) {
    delete object;
    return QV_STATUS_MG3_OUT_OF_MEMORY;
  }
  // Let go without deleting: the holder was given this implementation, and the reset in setImp
  // would destroy it.
  imp_.release();
  setImp(holder);
  out = object;
  return QV_STATUS_SUCCESS;
}

QVStatusCode DBObjectProxy::write(QVIOStreamInf &stream) {
  if (!imp_) return QV_STATUS_MG3_INVALID_STATE;
  if (stream.tell() < 0) return QV_STATUS_MG3_WRITE_FAILED;
  // Verbatim bytes already include their packet headers, so no header is written and no length
  // patched.
  if (verbatim_) return imp_->writePayload(*type_, stream);
  int64_t lengthPosition;
  QVStatusCode status = type_->write(stream, lengthPosition);
  if (status != QV_STATUS_SUCCESS) return status;
  const int64_t start = stream.tell();
  if (start < 0) return QV_STATUS_MG3_WRITE_FAILED;
  status = imp_->writePayload(*type_, stream);
  if (status != QV_STATUS_SUCCESS) return status;
  const int64_t end = stream.tell();
  if (end < start) return QV_STATUS_MG3_WRITE_FAILED;
  // A payload that runs from position 120 to 150 patches in a length of 30.
  return type_->patchLength(stream, lengthPosition, static_cast<uint64_t>(end - start));
}

}  // namespace Quovane
