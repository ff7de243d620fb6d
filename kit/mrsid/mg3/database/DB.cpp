#include "mg3/database/DB.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "QVIInterruptDelegate.h"
#include "QVIProgressDelegate.h"
#include "mg3/database/DBObjectProxyImpIndirectObject.h"
#include "mg3/database/DBObjectProxyImpIndirectStream.h"
#include "mg3/database/DBObjectProxyImpObject.h"
#include "mg3/database/DBObjectProxyImpStream.h"
#include "mg3/database/DBRecentHeaders.h"
#include "mg3/database/DBRunIndex.h"
#include "mg3/database/DBScanWindow.h"
#include "mg3/database/DBZeroRun.h"

namespace Quovane {

namespace {

// A failed position query is a failure even where the stream's error status says QV_STATUS_SUCCESS.
QVStatusCode positionFailure(QVIOStreamInf &stream) {
  const QVStatusCode status = stream.getErrorStatus();
  return status != QV_STATUS_SUCCESS ? status : QV_STATUS_MG3_READ_FAILED;
}

}  // namespace

DB::~DB() {
  for (DBObjectProxy *proxy : proxies_) delete proxy;
}

bool DB::equals(const DB &other) const {
  // Packet by packet: a proxy stands for as many alike packets as its run holds.
  auto mine = proxies_.begin(), theirs = other.proxies_.begin();
  uint64_t mineUsed = 0, theirsUsed = 0;
  for (;;) {
    while (mine != proxies_.end() && (*mine)->isVerbatim()) ++mine;
    while (theirs != other.proxies_.end() && (*theirs)->isVerbatim()) ++theirs;
    if (mine == proxies_.end() || theirs == other.proxies_.end()) break;
    if (!(*mine)->equals(**theirs)) return false;
    const uint64_t step = std::min((*mine)->getRun() - mineUsed, (*theirs)->getRun() - theirsUsed);
    mineUsed += step;
    theirsUsed += step;
    if (mineUsed == (*mine)->getRun()) ++mine, mineUsed = 0;
    if (theirsUsed == (*theirs)->getRun()) ++theirs, theirsUsed = 0;
  }
  return mine == proxies_.end() && theirs == other.proxies_.end();
}

QVStatusCode DB::read(QVIOStreamInf &stream) { return readPackets(stream, -1); }

QVStatusCode DB::readPackets(QVIOStreamInf &stream, int64_t count) {
  const int64_t start = stream.tell();
  scanEnd_ = start;
  if (start < 0) return count < 0 ? QV_STATUS_MG3_READ_FAILED : positionFailure(stream);
  if (count < 0) {
    if (stream.seek(0, QV_SEEK_FROM_END) != QV_STATUS_SUCCESS) return QV_STATUS_MG3_READ_FAILED;
    const int64_t end = stream.tell();
    if (end < 0 || stream.seek(start, QV_SEEK_FROM_START) != QV_STATUS_SUCCESS) return QV_STATUS_MG3_READ_FAILED;
    count = end - start;
  }
  // One type to read every header into; what is kept of a packet is a clone.
  std::unique_ptr<DBObjectType> type(newType());
  if (!type) return QV_STATUS_MG3_OUT_OF_MEMORY;
  std::unique_ptr<DBScanWindow> window(new (std::nothrow)
                                           DBScanWindow(stream, start, start + count, type->longestHeader()));
  if (!window) return QV_STATUS_MG3_OUT_OF_MEMORY;
  scanEnd_ = window->limit();
  try {
    DBRunIndex runs;
    DBRecentHeaders recent;
    bool last = false;
    while (window->position() < window->limit() && !last) {
      const QVStatusCode status = scanOne(*window, stream, *type, runs, recent, last);
      if (status != QV_STATUS_SUCCESS) {
        scanEnd_ = window->position();
        return status;
      }
    }
  } catch (const std::bad_alloc &) {
    scanEnd_ = window->position();
    return QV_STATUS_MG3_OUT_OF_MEMORY;
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode DB::scanOne(DBScanWindow &window, QVIOStreamInf &stream, DBObjectType &type, DBRunIndex &runs,
                         DBRecentHeaders &recent, bool &last) {
  QVStatusCode status = window.hold();
  if (status != QV_STATUS_SUCCESS) return status;
  if (skipRecent(window, recent)) return QV_STATUS_SUCCESS;
  const int64_t start = window.position();
  size_t header;
  int64_t length;
  status = type.parse(window.bytes(), window.available(), start, header, length);
  // Bytes too few for the header they begin, whatever its bits, are a trailer after the last packet: a
  // newline, or one or two bytes of zero padding. A read that falls short before the end is a failure.
  if (status == QV_STATUS_MG3_READ_FAILED) {
    last = window.reachesLimit();
    return last ? QV_STATUS_SUCCESS : window.readFailure();
  }
  if (status != QV_STATUS_SUCCESS) return status;
  const int64_t payload = start + int64_t(header);
  if (type.isZeroHeader(length)) return skipZeros(window, stream, type, last);
  // Lengths of 2^63 and more (other than all ones) have no meaning; as seek distances they would move
  // the scan backwards, round and round.
  if (length < -1 || (length >= 0 && length > std::numeric_limits<int64_t>::max() - payload))
    return QV_STATUS_MG3_UNSUPPORTED_FORMAT;
  DBObjectProxy *run = nullptr;
  const Listing listing = listingOf(type, length == -1 ? window.limit() - payload : length);
  status = keep(stream, type, listing, runs, start, payload, length, run);
  if (status != QV_STATUS_SUCCESS) return status;
  // A payload that runs to the end or past it is the last packet (past it, a file cut short); it is not
  // seeked over, as the position past the end may be one the file system refuses.
  if (length == -1 || length > window.limit() - payload) {
    last = true;
    return QV_STATUS_SUCCESS;
  }
  if (listing != Listing::kProxy) recent.remember(type, window.bytes(), header, length, run);
  window.moveTo(payload + length);
  return QV_STATUS_SUCCESS;
}

bool DB::skipRecent(DBScanWindow &window, const DBRecentHeaders &recent) {
  const DBRecentHeaders::Kept *kept = recent.match(window.bytes(), window.available());
  if (!kept) return false;
  // With every packet kept, a repeat joins what was kept of the packet only where it follows it.
  DBObjectProxyImpStream *verbatim = keepsEveryPacket_ && !kept->run ? verbatimEndingAt(window.position()) : nullptr;
  if (keepsEveryPacket_ && (kept->run ? kept->run != lastProxy() : !verbatim)) return false;
  // The same packet again, as often as it follows itself in the window. One whose payload would run past
  // the end is left to the scan, which ends there.
  const int64_t step = int64_t(kept->header) + kept->length;
  int64_t next = window.position();
  uint64_t repeats = 0;
  for (size_t held; step <= window.limit() - next && (held = window.heldAt(next)) >= kept->header &&
                    DBRecentHeaders::begins(window.bytesAt(next), held, *kept);
       next += step)
    ++repeats;
  if (repeats == 0) return false;
  if (kept->run)
    kept->run->setRun(kept->run->getRun() + repeats);
  else
    unlisted_ += repeats;
  if (verbatim) verbatim->setLength(next - verbatim->getOffset());
  window.moveTo(next);
  return true;
}

QVStatusCode DB::keep(QVIOStreamInf &stream, const DBObjectType &type, Listing listing, DBRunIndex &runs, int64_t start,
                      int64_t payload, int64_t length, DBObjectProxy *&run) {
  // Memory follows the packets that queries can find, not the count of those they cannot tell apart.
  if (listing == Listing::kCount) {
    ++unlisted_;
    return keepsEveryPacket_ ? keepVerbatim(stream, type, start, length < 0 ? -1 : payload + length - start)
                             : QV_STATUS_SUCCESS;
  }
  if (listing == Listing::kEmptyRun) {
    run = runs.find(type);
    if (run && (!keepsEveryPacket_ || run == lastProxy())) {
      run->setRun(run->getRun() + 1);
      return QV_STATUS_SUCCESS;
    }
  }
  DBObjectProxy *proxy = addProxy(type, new (std::nothrow) DBObjectProxyImpStream(&stream, payload, length), false);
  if (!proxy || (listing == Listing::kEmptyRun && !runs.add(proxy))) return QV_STATUS_MG3_OUT_OF_MEMORY;
  if (listing == Listing::kEmptyRun) run = proxy;
  return QV_STATUS_SUCCESS;
}

QVStatusCode DB::keepVerbatim(QVIOStreamInf &stream, const DBObjectType &type, int64_t start, int64_t length) {
  if (DBObjectProxyImpStream *verbatim = verbatimEndingAt(start)) {
    verbatim->setLength(length < 0 ? -1 : start + length - verbatim->getOffset());
    return QV_STATUS_SUCCESS;
  }
  return addProxy(type, new (std::nothrow) DBObjectProxyImpStream(&stream, start, length), true)
             ? QV_STATUS_SUCCESS
             : QV_STATUS_MG3_OUT_OF_MEMORY;
}

DBObjectProxyImpStream *DB::verbatimEndingAt(int64_t position) const {
  DBObjectProxy *last = lastProxy();
  if (!last || !last->isVerbatim()) return nullptr;
  // A verbatim entry of a scan is never loaded, so it keeps the stream implementation it was made with.
  DBObjectProxyImpStream *range = static_cast<DBObjectProxyImpStream *>(last->getImp());
  return range->getLength() >= 0 && range->getOffset() + range->getLength() == position ? range : nullptr;
}

QVStatusCode DB::skipZeros(DBScanWindow &window, QVIOStreamInf &stream, const DBObjectType &type, bool &last) {
  // Zero bytes read as one empty packet every three bytes. Where they run to the end they are zero
  // padding, and the packets end; where anything follows them, the empty packets are counted, not
  // listed. The next header begins with the zero bytes that are left over, up to two. The run is looked
  // for in the window first, so that zero triples between other packets cost their bytes.
  const int64_t start = window.position();
  const size_t held = window.available();
  int64_t nonZero = start + 3 + int64_t(DBZeroRun::leadingZeros(window.bytes() + 3, held - 3));
  if (nonZero == start + int64_t(held) && !window.reachesLimit()) {
    window.streamMoved();
    const QVStatusCode status = DBZeroRun::findEnd(stream, nonZero, window.limit(), nonZero);
    if (status != QV_STATUS_SUCCESS) return status;
  }
  if (nonZero >= window.limit()) {
    scanEnd_ = start;
    last = true;
    return QV_STATUS_SUCCESS;
  }
  const int64_t consumed = (nonZero - start) / 3 * 3;
  unlisted_ += uint64_t(consumed / 3);
  window.moveTo(start + consumed);
  return keepsEveryPacket_ ? keepVerbatim(stream, type, start, consumed) : QV_STATUS_SUCCESS;
}

QVStatusCode DB::write(QVIOStreamInf &stream) {
  uint64_t packets = 0;
  for (const DBObjectProxy *proxy : proxies_) packets += proxy->getRun();
  const float count = static_cast<float>(packets);
  uint64_t before = 0;
  for (DBObjectProxy *proxy : proxies_) {
    for (uint64_t i = 0; i < proxy->getRun(); ++i) {
      const QVStatusCode status = proxy->write(stream);
      if (status != QV_STATUS_SUCCESS) return status;
      if (progress_) progress_->setProgress(static_cast<float>(before) / count);
      ++before;
      const QVStatusCode interrupt = interrupt_ ? interrupt_->getInterrupt() : QV_STATUS_SUCCESS;
      if (interrupt != QV_STATUS_SUCCESS) return interrupt;
    }
  }
  if (progress_) progress_->setProgress(1.0f);
  return QV_STATUS_SUCCESS;
}

QVStatusCode DB::findProxies(const DBObjectType &templateType, MG3List<DBObjectProxy *> &out,
                             Comparison comparison) const {
  QVStatusCode status = QV_STATUS_SUCCESS;
  visitCandidates(templateType, comparison, [&](DBObjectProxy *proxy) {
    if (answers(templateType, *proxy, comparison) && !out.append(proxy)) status = QV_STATUS_MG3_OUT_OF_MEMORY;
    return status == QV_STATUS_SUCCESS;
  });
  return status;
}

QVStatusCode DB::findProxy(const DBObjectType &templateType, DBObjectProxy *&out, Comparison comparison) const {
  out = nullptr;
  DBObjectProxy *found = nullptr;
  bool several = false;
  visitCandidates(templateType, comparison, [&](DBObjectProxy *proxy) {
    if (!answers(templateType, *proxy, comparison)) return true;
    several = found || proxy->getRun() > 1;
    found = proxy;
    return !several;
  });
  if (!several) out = found;
  return QV_STATUS_SUCCESS;
}

QVStatusCode DB::findObject(const DBObjectType &templateType, DBObject *&out) {
  DBObjectProxy *proxy;
  findProxy(templateType, proxy);
  return proxy ? proxy->getObject(out) : QV_STATUS_SUCCESS;
}

bool DB::appendProxy(DBObjectProxy *proxy) {
  if (!proxies_.append(proxy)) return false;
  if (proxy->isVerbatim() || index_.add(proxy)) return true;
  proxies_.erase(--proxies_.end());
  return false;
}

DBObjectProxy *DB::addProxy(const DBObjectType &type, DBObjectProxyImp *imp, bool verbatim) {
  std::unique_ptr<DBObjectProxyImp> ownedImp(imp);
  if (!imp) return nullptr;
  DBObjectType *copy = type.clone();
  if (!copy) return nullptr;
  DBObjectProxy *proxy = new (std::nothrow) DBObjectProxy(this, copy);
  if (!proxy) {
    delete copy;
    return nullptr;
  }
  proxy->setImp(ownedImp.release());
  proxy->setVerbatim(verbatim);
  if (!appendProxy(proxy)) {
    delete proxy;
    return nullptr;
  }
  return proxy;
}

DBObjectProxy *DB::addObject(const DBObject &object) {
  DBObject *copy = object.clone();
  if (!copy) return nullptr;
  DBObjectProxyImpObject *imp = new (std::nothrow) DBObjectProxyImpObject(copy);
  if (!imp) {
    delete copy;
    return nullptr;
  }
  return addProxy(object.getObjectType(), imp, false);
}

DBObjectProxy *DB::addStreamRange(const DBObjectType &type, QVIOStreamInf *stream, int64_t offset, int64_t length) {
  return addProxy(type, new (std::nothrow) DBObjectProxyImpStream(stream, offset, length), false);
}

DBObjectProxy *DB::addIndirectStream(const DBObjectType &type, std::shared_ptr<DBIndirectStreamDelegate> delegate) {
  return addProxy(type, new (std::nothrow) DBObjectProxyImpIndirectStream(std::move(delegate)), false);
}

DBObjectProxy *DB::addIndirectObject(const DBObjectType &type, std::shared_ptr<DBIndirectObjectDelegate> delegate) {
  return addProxy(type, new (std::nothrow) DBObjectProxyImpIndirectObject(std::move(delegate)), false);
}

bool DB::removeProxy(DBObjectProxy *proxy) {
  for (auto it = proxies_.begin(); it != proxies_.end(); ++it) {
    if (*it == proxy) {
      proxies_.erase(it);
      if (!proxy->isVerbatim()) index_.remove(proxy);
      return true;
    }
  }
  return false;
}

QVStatusCode DB::copyFrom(const DB &other) {
  unlisted_ += other.unlisted_;
  for (const DBObjectProxy *proxy : other.proxies_) {
    DBObjectProxy *copy = addProxy(proxy->getType(), proxy->getImp()->clone(), proxy->isVerbatim());
    if (!copy) return QV_STATUS_MG3_OUT_OF_MEMORY;
    copy->setRun(proxy->getRun());
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode DB::loadAll() {
  for (DBObjectProxy *proxy : proxies_) {
    if (proxy->isVerbatim()) continue;
    DBObject *object;
    const QVStatusCode status = proxy->getObject(object);
    if (status != QV_STATUS_SUCCESS) return status;
  }
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
