// A proxy implementation whose object a delegate creates on demand.
#pragma once

#include <memory>

#include "mg3/database/DBIndirectObjectDelegate.h"
#include "mg3/database/DBObjectProxyImp.h"

namespace Quovane {

// Keeps no object itself: loadedObject answers null, so a proxy that needs the object calls load,
// which has the delegate make a new one for the caller to own. Clones share the delegate, which
// lives at least as long as any of them.
class DBObjectProxyImpIndirectObject : public DBObjectProxyImp {
 public:
  explicit DBObjectProxyImpIndirectObject(std::shared_ptr<DBIndirectObjectDelegate> delegate)
      : delegate_(std::move(delegate)) {}

  DBObjectProxyImp *clone() const override;
  QVStatusCode load(const DBObjectType &type, DBObjectFactory &factory, DBObject *&out) override;
  DBObject *loadedObject() override { return nullptr; }
  QVStatusCode writePayload(const DBObjectType &type, QVIOStreamInf &stream) override;

 private:
  std::shared_ptr<DBIndirectObjectDelegate> delegate_;
};

}  // namespace Quovane
