// A proxy implementation whose payload a delegate writes; loading reads the object from those bytes.
#pragma once

#include <memory>

#include "mg3/database/DBIndirectStreamDelegate.h"
#include "mg3/database/DBObjectProxyImp.h"

namespace Quovane {

class DBObjectProxyImpIndirectStream : public DBObjectProxyImp {
 public:
  explicit DBObjectProxyImpIndirectStream(std::shared_ptr<DBIndirectStreamDelegate> delegate)
      : delegate_(std::move(delegate)) {}

  DBObjectProxyImp *clone() const override;
  QVStatusCode load(const DBObjectType &type, DBObjectFactory &factory, DBObject *&out) override;
  DBObject *loadedObject() override { return nullptr; }
  QVStatusCode writePayload(const DBObjectType &, QVIOStreamInf &stream) override {
    return delegate_->writePayload(stream);
  }

 private:
  std::shared_ptr<DBIndirectStreamDelegate> delegate_;
};

}  // namespace Quovane
