// A packet database: one proxy per packet of a stream, in file order, found by template. The scan reads
// only headers; an object is read on the first query that asks for it and kept until the database goes.
#pragma once

#include <memory>

#include "mg3/container/DBIndirectObjectDelegate.h"
#include "mg3/container/DBIndirectStreamDelegate.h"
#include "mg3/container/DBObjectProxy.h"
#include "mg3/container/MG3List.h"

namespace Quovane {

class QVIInterruptDelegate;
class QVIProgressDelegate;

class DB {
 public:
  // Decides whether a proxy's type answers a template; null means the template's own matches.
  typedef bool (*Comparison)(const DBObjectType &templateType, const DBObjectType &proxyType);

  // Throws QVUtilException with QV_STATUS_OUT_OF_MEMORY when the proxy list cannot be allocated.
  DB() {}
  virtual ~DB();
  DB(const DB &) = delete;
  DB &operator=(const DB &) = delete;

  // Compares the proxies' loaded types only, never payloads.
  virtual bool equals(const DB &other) const;
  // The packets from the stream's position to its end, without a file header.
  virtual QVStatusCode read(QVIOStreamInf &stream);
  virtual QVStatusCode write(QVIOStreamInf &stream);
  virtual DBObjectType *newType() = 0;
  virtual DBObject *newObject(const DBObjectType &type) = 0;

  // Scans packet headers over count bytes from the stream's position (to the end when negative),
  // appending one proxy per packet. Zero bytes that run to the end end the packets, and so do bytes too
  // few for the header they begin and a packet that runs past the end. The empty packets that zero bytes
  // read as get no proxy. A failure keeps the proxies made before it.
  QVStatusCode readPackets(QVIOStreamInf &stream, int64_t count);

  // Queries never fail for want of matches: none, or several for a single-match query, is a null result.
  QVStatusCode findProxies(const DBObjectType &templateType, MG3List<DBObjectProxy *> &out,
                           Comparison comparison = nullptr) const;
  QVStatusCode findProxy(const DBObjectType &templateType, DBObjectProxy *&out, Comparison comparison = nullptr) const;
  QVStatusCode findObject(const DBObjectType &templateType, DBObject *&out);

  // Each answers the new proxy (owned by the database), or null when out of memory.
  bool appendProxy(DBObjectProxy *proxy);
  DBObjectProxy *addObject(const DBObject &object);
  DBObjectProxy *addStreamRange(const DBObjectType &type, QVIOStreamInf *stream, int64_t offset, int64_t length);
  DBObjectProxy *addIndirectStream(const DBObjectType &type, std::shared_ptr<DBIndirectStreamDelegate> delegate);
  DBObjectProxy *addIndirectObject(const DBObjectType &type, std::shared_ptr<DBIndirectObjectDelegate> delegate);
  // Takes the proxy out of the list without deleting it; false when it is not there.
  bool removeProxy(DBObjectProxy *proxy);
  // Appends copies of the other's proxies.
  QVStatusCode copyFrom(const DB &other);
  QVStatusCode loadAll();

  const MG3List<DBObjectProxy *> &getProxies() const { return proxies_; }
  // Borrowed; null (the default) for none. Writing tells the progress delegate the share of proxies
  // written before each one, and stops with a non-zero answer of the interrupt delegate.
  void setProgressDelegate(QVIProgressDelegate *progress) { progress_ = progress; }
  void setInterruptDelegate(QVIInterruptDelegate *interrupt) { interrupt_ = interrupt; }

 private:
  // A proxy over a clone of the type with the implementation (owned, also on failure).
  DBObjectProxy *addProxy(const DBObjectType &type, DBObjectProxyImp *imp);
  // One packet header and its proxy, of the `remaining` bytes to scan; `last` when the header ends the
  // packets instead.
  QVStatusCode scanOne(QVIOStreamInf &stream, int64_t remaining, int64_t &consumed, bool &last);
  // After a header of zero bytes at start: the run of them, to the end (`last`) or up to the next header.
  QVStatusCode skipZeros(QVIOStreamInf &stream, int64_t start, int64_t remaining, int64_t &consumed, bool &last);

  MG3List<DBObjectProxy *> proxies_;
  QVIProgressDelegate *progress_ = nullptr;
  QVIInterruptDelegate *interrupt_ = nullptr;
};

}  // namespace Quovane
