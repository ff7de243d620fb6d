// A proxy implementation that holds its object in memory (after a load, or for an added object).
#pragma once

#include <memory>

#include "mg3/container/DBObjectProxyImp.h"

namespace Quovane {

class DBObjectProxyImpObject : public DBObjectProxyImp {
 public:
  // Takes ownership of the object.
  explicit DBObjectProxyImpObject(DBObject *object) : object_(object) {}

  DBObjectProxyImp *clone() const override;
  QVStatusCode load(DBObject *&out) override;
  DBObject *loadedObject() override { return object_.get(); }
  QVStatusCode writePayload(QVIOStreamInf &stream) override { return object_->write(stream); }

 private:
  std::unique_ptr<DBObject> object_;
};

}  // namespace Quovane
