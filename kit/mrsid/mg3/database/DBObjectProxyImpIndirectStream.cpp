/*
 * Loads an object by having a shared delegate write the payload into a memory stream, then
 * rewinding it and letting a new object from the factory read itself back.
 */
#include "mg3/database/DBObjectProxyImpIndirectStream.h"

#include <memory>
#include <new>

#include "mg3/database/MG3MemoryStream.h"

namespace Quovane {

DBObjectProxyImp *DBObjectProxyImpIndirectStream::clone() const {
  return new (std::nothrow) DBObjectProxyImpIndirectStream(delegate_);
}

QVStatusCode DBObjectProxyImpIndirectStream::load(const DBObjectType &type, DBObjectFactory &factory, DBObject *&out) {
  std::unique_ptr<QVIOStreamInf> memory(mg3NewMemoryStream());
  if (!memory) return QV_STATUS_MG3_OUT_OF_MEMORY;
  QVStatusCode status = delegate_->writePayload(*memory);
  if (status != QV_STATUS_SUCCESS) return status;
  // The position after writing gives the payload's length, so it is taken before the rewind: 40
  // bytes written from the start give a size of 40.
  const int64_t size = memory->tell();
  if (size < 0 || memory->seek(0, QV_SEEK_FROM_START) != QV_STATUS_SUCCESS) return QV_STATUS_MG3_WRITE_FAILED;
  DBObject *made;
  status = factory.newObject(type, made);
  std::unique_ptr<DBObject> object(made);
  if (status != QV_STATUS_SUCCESS) return status;
  status = object->read(*memory, size);
  memory->close();
  if (status != QV_STATUS_SUCCESS) return status;
  // The caller owns the object only once it has been read; a failed read destroys it and leaves
  // the result untouched.
  out = object.release();
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
