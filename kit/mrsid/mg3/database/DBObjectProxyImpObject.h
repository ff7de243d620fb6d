// A proxy implementation that holds its object in memory (after a load, or for an added object). A
// loaded object keeps the implementation it was loaded from, to write the payload of an object that
// cannot write itself.
#pragma once

#include <memory>

#include "mg3/database/DBObjectProxyImp.h"

namespace Quovane {

class DBObjectProxyImpObject : public DBObjectProxyImp {
 public:
  // Takes ownership of the object and of the source (which may be null); only the source's payload
  // writing is used.
  explicit DBObjectProxyImpObject(DBObject *object, DBObjectProxyImp *source = nullptr)
      : object_(object), source_(source) {}

  DBObjectProxyImp *clone() const override;
  QVStatusCode load(const DBObjectType &type, DBObjectFactory &factory, DBObject *&out) override;
  DBObject *loadedObject() override { return object_.get(); }
  QVStatusCode writePayload(const DBObjectType &type, QVIOStreamInf &stream) override;

 private:
  std::unique_ptr<DBObject> object_;
  std::unique_ptr<DBObjectProxyImp> source_;
};

}  // namespace Quovane
