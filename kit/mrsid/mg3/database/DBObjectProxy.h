// One entry of a packet database: the object's type, an implementation that says where the object comes
// from (a payload range of a stream until it is loaded, then the object itself), and the run of packets
// it stands for: one, or the repeats of an empty packet, which are alike in everything but position.
// A verbatim entry is bytes of the file kept in their place for a rewrite (DB::setKeepsEveryPacket):
// packets that no query asks for, written back as they are and seen by nothing else.
#pragma once

#include <memory>

#include "mg3/database/DBObject.h"
#include "mg3/database/DBObjectProxyImp.h"

namespace Quovane {

class DBObjectProxy {
 public:
  // Takes ownership of the type; the implementation is set afterwards. The database makes the objects
  // the proxy loads.
  DBObjectProxy(DBObjectFactory *database, DBObjectType *type) : database_(database), type_(type) {}
  virtual ~DBObjectProxy() {}
  DBObjectProxy(const DBObjectProxy &) = delete;
  DBObjectProxy &operator=(const DBObjectProxy &) = delete;

  // True only when both objects are in memory and their types match.
  virtual bool equals(const DBObjectProxy &other) const;
  // The object, loaded on the first call and owned by the proxy from then on; the caller borrows it.
  // A failed load leaves the proxy as it was, so that the next call tries again.
  virtual QVStatusCode getObject(DBObject *&out);
  // The packet header of the type, the implementation's payload, then the header's length patched to
  // the payload's size; a verbatim entry's bytes alone.
  QVStatusCode write(QVIOStreamInf &stream);

  // Takes ownership of the implementation.
  void setImp(DBObjectProxyImp *imp) { imp_.reset(imp); }
  // The packets the proxy stands for, at the position of the first; at least 1.
  uint64_t getRun() const { return run_; }
  void setRun(uint64_t run) { run_ = run; }
  bool isVerbatim() const { return verbatim_; }
  void setVerbatim(bool verbatim) { verbatim_ = verbatim; }
  DBObjectProxyImp *getImp() const { return imp_.get(); }
  // The database's index of proxies by key (DBProxyIndex): the proxy's place among all it indexed, and
  // the next proxy of its key.
  uint64_t getOrder() const { return order_; }
  void setOrder(uint64_t order) { order_ = order; }
  DBObjectProxy *getNextOfKey() const { return nextOfKey_; }
  void setNextOfKey(DBObjectProxy *next) { nextOfKey_ = next; }
  DBObjectFactory *getDatabase() const { return database_; }
  const DBObjectType &getType() const { return *type_; }

 private:
  DBObjectFactory *database_;
  std::unique_ptr<DBObjectType> type_;
  std::unique_ptr<DBObjectProxyImp> imp_;
  uint64_t run_ = 1;
  bool verbatim_ = false;
  uint64_t order_ = 0;
  DBObjectProxy *nextOfKey_ = nullptr;
};

}  // namespace Quovane
