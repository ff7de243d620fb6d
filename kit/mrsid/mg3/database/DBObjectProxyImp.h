// Where a proxy's object comes from: base of the stream, object and indirect implementations.
#pragma once

#include "mg3/database/DBObject.h"

namespace Quovane {

class DBObjectProxy;

class DBObjectProxyImp {
 public:
  DBObjectProxyImp() : owner_(nullptr) {}
  virtual ~DBObjectProxyImp() {}
  DBObjectProxyImp(const DBObjectProxyImp &) = delete;
  DBObjectProxyImp &operator=(const DBObjectProxyImp &) = delete;

  // A copy for another proxy (which then owns it through DBObjectProxy::setImp), or null.
  virtual DBObjectProxyImp *clone() const = 0;
  // A new object owned by the caller.
  virtual QVStatusCode load(DBObject *&out) = 0;
  // The object when it is in memory, else null.
  virtual DBObject *loadedObject() = 0;
  virtual QVStatusCode writePayload(QVIOStreamInf &stream) = 0;

  // The owner's packet header, this payload, then the header's length patched to the payload's size.
  QVStatusCode writePacket(QVIOStreamInf &stream);

  void setOwner(DBObjectProxy *owner) { owner_ = owner; }

 protected:
  DBObjectProxy *owner_;
};

}  // namespace Quovane
