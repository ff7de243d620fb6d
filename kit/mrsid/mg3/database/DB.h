// A packet database: one proxy per packet of a stream, in file order, found by template. The scan reads
// only headers; an object is read on the first query that asks for it and kept until the database goes.
#pragma once

#include <memory>

#include "mg3/database/DBIndirectObjectDelegate.h"
#include "mg3/database/DBIndirectStreamDelegate.h"
#include "mg3/database/DBObjectFactory.h"
#include "mg3/database/DBObjectProxy.h"
#include "mg3/database/DBProxyIndex.h"
#include "mg3/database/MG3List.h"

namespace Quovane {

class DBObjectProxyImpStream;
class DBRecentHeaders;
class DBRunIndex;
class DBScanWindow;
class QVIInterruptDelegate;
class QVIProgressDelegate;

class DB : public DBObjectFactory {
 public:
  // What a scan keeps of a packet, from its header and payload length.
  enum class Listing {
    kProxy,     // a proxy of its own
    kCount,     // a count only: no query asks for it
    kEmptyRun,  // it holds nothing: a repeat of a key met before counts in the run of that packet's proxy
  };
  // Decides whether a proxy's type answers a template; null means the template's own matches.
  typedef bool (*Comparison)(const DBObjectType &templateType, const DBObjectType &proxyType);

  // Throws QVUtilException with QV_STATUS_OUT_OF_MEMORY when the proxy list cannot be allocated.
  DB() {}
  virtual ~DB();
  DB(const DB &) = delete;
  DB &operator=(const DB &) = delete;

  // Compares the proxies' loaded types only, never payloads; verbatim entries are not compared.
  virtual bool equals(const DB &other) const;
  // The packets from the stream's position to its end, without a file header.
  virtual QVStatusCode read(QVIOStreamInf &stream);
  virtual QVStatusCode write(QVIOStreamInf &stream);
  virtual DBObjectType *newType() = 0;

  // Scans packet headers over count bytes from the stream's position (to the end when negative),
  // appending a proxy per packet that queries can ask for (listingOf). Zero bytes that run to the end
  // end the packets, and so do bytes too few for the header they begin and a packet that runs past the
  // end. A failure keeps the proxies made before it.
  QVStatusCode readPackets(QVIOStreamInf &stream, int64_t count);
  // For a rewrite, off by default: a scan keeps every packet in its place. Those that it only counts, and
  // the zero bytes between packets, become verbatim entries (one for each stretch of them that follows
  // one another), and an empty packet joins the run of its key only when it follows that run.
  void setKeepsEveryPacket(bool every) { keepsEveryPacket_ = every; }

  // Queries never fail for want of matches: none, or several for a single-match query, is a null result.
  // A proxy counts as the packets of its run: findProxy finds none in a run of two or more, and
  // findProxies lists the run's proxy once. No query finds a verbatim entry.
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
  // Appends copies of the other's proxies and verbatim entries, and counts its unlisted packets too.
  QVStatusCode copyFrom(const DB &other);
  // Loads every proxy's object (verbatim entries have none).
  QVStatusCode loadAll();

  const MG3List<DBObjectProxy *> &getProxies() const { return proxies_; }
  // After a scan: how far another scan of the same bytes must read to meet every packet this one met:
  // the header where a failure stopped it, the start of zero bytes that run to the end, else the end.
  int64_t getScanEnd() const { return scanEnd_; }
  // The packets that the scans passed over without a proxy, as no query asks for them.
  uint64_t getUnlistedCount() const { return unlisted_; }
  // Borrowed; null (the default) for none. Writing tells the progress delegate the share of packets
  // written before each one, and stops with a non-zero answer of the interrupt delegate.
  void setProgressDelegate(QVIProgressDelegate *progress) { progress_ = progress; }
  void setInterruptDelegate(QVIInterruptDelegate *interrupt) { interrupt_ = interrupt; }

 protected:
  // What is kept of a packet, from its type and the bytes its payload holds (for a length of all ones,
  // those up to the end).
  virtual Listing listingOf(const DBObjectType &, int64_t) const { return Listing::kProxy; }

 private:
  // A proxy over a clone of the type with the implementation (owned, also on failure).
  DBObjectProxy *addProxy(const DBObjectType &type, DBObjectProxyImp *imp, bool verbatim);
  DBObjectProxy *lastProxy() const { return proxies_.count() ? *--proxies_.end() : nullptr; }
  // The packet header at the window's position, read into `type`, and what is kept of it; `last` when
  // the header ends the packets instead.
  QVStatusCode scanOne(DBScanWindow &window, QVIOStreamInf &stream, DBObjectType &type, DBRunIndex &runs,
                       DBRecentHeaders &recent, bool &last);
  // Where the window's position begins a packet the scan kept without a proxy of its own lately: keeps
  // it, and those like it that follow, as that one was kept and moves past them. False for another.
  bool skipRecent(DBScanWindow &window, const DBRecentHeaders &recent);
  // Keeps a packet whose header starts at `start` and payload at `payload` as its listing says; `run` is
  // the proxy whose run counts it, when it has one.
  QVStatusCode keep(QVIOStreamInf &stream, const DBObjectType &type, Listing listing, DBRunIndex &runs, int64_t start,
                    int64_t payload, int64_t length, DBObjectProxy *&run);
  // With every packet kept: the `length` bytes at `start` (-1: to the end) as the end of the verbatim
  // entry that ends there, or as a new one.
  QVStatusCode keepVerbatim(QVIOStreamInf &stream, const DBObjectType &type, int64_t start, int64_t length);
  // The stream implementation of the last entry when it is verbatim and ends at the position, else null.
  DBObjectProxyImpStream *verbatimEndingAt(int64_t position) const;
  // After a header of zero bytes at the window's position (read into `type`): the run of them, to the
  // end (`last`) or up to the next header.
  QVStatusCode skipZeros(DBScanWindow &window, QVIOStreamInf &stream, const DBObjectType &type, bool &last);

  // Whether the proxy answers the template.
  static bool answers(const DBObjectType &templateType, const DBObjectProxy &proxy, Comparison comparison) {
    return comparison ? comparison(templateType, proxy.getType()) : templateType.matches(proxy.getType());
  }
  // Calls visit(proxy), which answers whether to go on, for each proxy that may answer the template, in
  // file order: those of its key when the default comparison decides, else all.
  template <typename Visit>
  void visitCandidates(const DBObjectType &templateType, Comparison comparison, Visit visit) const {
    if (!comparison && index_.visitCandidates(templateType, visit)) return;
    for (DBObjectProxy *proxy : proxies_)
      if (!proxy->isVerbatim() && !visit(proxy)) return;
  }

  MG3List<DBObjectProxy *> proxies_;
  DBProxyIndex index_;
  uint64_t unlisted_ = 0;
  int64_t scanEnd_ = 0;
  bool keepsEveryPacket_ = false;
  QVIProgressDelegate *progress_ = nullptr;
  QVIInterruptDelegate *interrupt_ = nullptr;
};

}  // namespace Quovane
