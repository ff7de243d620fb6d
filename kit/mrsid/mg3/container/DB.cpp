#include "mg3/container/DB.h"

#include <limits>
#include <new>

#include "QVIInterruptDelegate.h"
#include "QVIProgressDelegate.h"
#include "mg3/container/DBObjectProxyImpIndirectObject.h"
#include "mg3/container/DBObjectProxyImpIndirectStream.h"
#include "mg3/container/DBObjectProxyImpObject.h"
#include "mg3/container/DBObjectProxyImpStream.h"
#include "mg3/container/DBZeroRun.h"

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
  if (proxies_.count() != other.proxies_.count()) return false;
  auto theirs = other.proxies_.begin();
  for (const DBObjectProxy *mine : proxies_)
    if (!mine->equals(**theirs++)) return false;
  return true;
}

QVStatusCode DB::read(QVIOStreamInf &stream) { return readPackets(stream, -1); }

QVStatusCode DB::readPackets(QVIOStreamInf &stream, int64_t count) {
  if (count < 0) {
    const int64_t start = stream.tell();
    if (start < 0 || stream.seek(0, QV_SEEK_FROM_END) != QV_STATUS_SUCCESS) return QV_STATUS_MG3_READ_FAILED;
    const int64_t end = stream.tell();
    if (end < 0 || stream.seek(start, QV_SEEK_FROM_START) != QV_STATUS_SUCCESS) return QV_STATUS_MG3_READ_FAILED;
    count = end - start;
  }
  bool last = false;
  while (count > 0 && !last) {
    int64_t consumed;
    const QVStatusCode status = scanOne(stream, count, consumed, last);
    if (status != QV_STATUS_SUCCESS) return status;
    count -= consumed;
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode DB::scanOne(QVIOStreamInf &stream, int64_t remaining, int64_t &consumed, bool &last) {
  consumed = 0;
  const int64_t start = stream.tell();
  if (start < 0) return positionFailure(stream);
  std::unique_ptr<DBObjectType> type(newType());
  if (!type) return QV_STATUS_MG3_OUT_OF_MEMORY;
  int64_t length;
  QVStatusCode status = type->read(stream, length);
  // Bytes too few for the header they begin, whatever its bits, are a trailer after the last packet: a
  // newline, or one or two bytes of zero padding. A read that falls short before the end is a failure.
  if (status == QV_STATUS_MG3_READ_FAILED) {
    const int64_t reached = stream.tell();
    last = reached >= 0 && reached - start >= remaining;
    return last ? QV_STATUS_SUCCESS : status;
  }
  if (status != QV_STATUS_SUCCESS) return status;
  const int64_t payload = stream.tell();
  if (payload < 0) return positionFailure(stream);
  if (type->isZeroHeader(length)) return skipZeros(stream, start, remaining, consumed, last);
  // Lengths of 2^63 and more (other than all ones) have no meaning; as seek distances they would move
  // the scan backwards, round and round.
  if (length < -1 || (length >= 0 && length > std::numeric_limits<int64_t>::max() - payload))
    return QV_STATUS_MG3_UNSUPPORTED_FORMAT;
  DBObjectProxyImpStream *imp = new (std::nothrow) DBObjectProxyImpStream(&stream, payload, length);
  if (!imp || !addProxy(*type, imp)) return QV_STATUS_MG3_OUT_OF_MEMORY;
  // A payload that runs past the end is the last packet (a file cut short); it is not seeked over, as
  // the position past the end may be one the file system refuses.
  const int64_t header = payload - start;
  if (length > remaining - header) {
    last = true;
    return QV_STATUS_SUCCESS;
  }
  status = length == -1 ? stream.seek(0, QV_SEEK_FROM_END) : stream.seek(length, QV_SEEK_FROM_CURRENT);
  if (status != QV_STATUS_SUCCESS) return status;
  const int64_t end = stream.tell();
  if (end < 0) return positionFailure(stream);
  consumed = end - start;
  return QV_STATUS_SUCCESS;
}

QVStatusCode DB::skipZeros(QVIOStreamInf &stream, int64_t start, int64_t remaining, int64_t &consumed, bool &last) {
  // Zero bytes read as one empty packet every three bytes. Where they run to the end they are zero
  // padding, and the packets end; where anything follows them, the empty packets are skipped without a
  // proxy each, which would make memory follow their count: they hold nothing, and no query asks for
  // them. The next header begins with the zero bytes that are left over, up to two.
  int64_t nonZero;
  const QVStatusCode status = DBZeroRun::findEnd(stream, start + 3, start + remaining, nonZero);
  if (status != QV_STATUS_SUCCESS) return status;
  if (nonZero >= start + remaining) {
    last = true;
    return QV_STATUS_SUCCESS;
  }
  consumed = (nonZero - start) / 3 * 3;
  return stream.seek(start + consumed, QV_SEEK_FROM_START);
}

QVStatusCode DB::write(QVIOStreamInf &stream) {
  const float count = static_cast<float>(proxies_.count());
  size_t before = 0;
  for (DBObjectProxy *proxy : proxies_) {
    const QVStatusCode status = proxy->write(stream);
    if (status != QV_STATUS_SUCCESS) return status;
    if (progress_) progress_->setProgress(static_cast<float>(before) / count);
    ++before;
    const QVStatusCode interrupt = interrupt_ ? interrupt_->getInterrupt() : QV_STATUS_SUCCESS;
    if (interrupt != QV_STATUS_SUCCESS) return interrupt;
  }
  if (progress_) progress_->setProgress(1.0f);
  return QV_STATUS_SUCCESS;
}

QVStatusCode DB::findProxies(const DBObjectType &templateType, MG3List<DBObjectProxy *> &out,
                             Comparison comparison) const {
  for (DBObjectProxy *proxy : proxies_) {
    const bool match = comparison ? comparison(templateType, proxy->getType()) : templateType.matches(proxy->getType());
    if (match && !out.append(proxy)) return QV_STATUS_MG3_OUT_OF_MEMORY;
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode DB::findProxy(const DBObjectType &templateType, DBObjectProxy *&out, Comparison comparison) const {
  out = nullptr;
  DBObjectProxy *found = nullptr;
  for (DBObjectProxy *proxy : proxies_) {
    const bool match = comparison ? comparison(templateType, proxy->getType()) : templateType.matches(proxy->getType());
    if (!match) continue;
    if (found) return QV_STATUS_SUCCESS;
    found = proxy;
  }
  out = found;
  return QV_STATUS_SUCCESS;
}

QVStatusCode DB::findObject(const DBObjectType &templateType, DBObject *&out) {
  DBObjectProxy *proxy;
  findProxy(templateType, proxy);
  return proxy ? proxy->getObject(out) : QV_STATUS_SUCCESS;
}

bool DB::appendProxy(DBObjectProxy *proxy) { return proxies_.append(proxy); }

DBObjectProxy *DB::addProxy(const DBObjectType &type, DBObjectProxyImp *imp) {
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
  return addProxy(object.getObjectType(), imp);
}

DBObjectProxy *DB::addStreamRange(const DBObjectType &type, QVIOStreamInf *stream, int64_t offset, int64_t length) {
  return addProxy(type, new (std::nothrow) DBObjectProxyImpStream(stream, offset, length));
}

DBObjectProxy *DB::addIndirectStream(const DBObjectType &type, std::shared_ptr<DBIndirectStreamDelegate> delegate) {
  return addProxy(type, new (std::nothrow) DBObjectProxyImpIndirectStream(std::move(delegate)));
}

DBObjectProxy *DB::addIndirectObject(const DBObjectType &type, std::shared_ptr<DBIndirectObjectDelegate> delegate) {
  return addProxy(type, new (std::nothrow) DBObjectProxyImpIndirectObject(std::move(delegate)));
}

bool DB::removeProxy(DBObjectProxy *proxy) {
  for (auto it = proxies_.begin(); it != proxies_.end(); ++it) {
    if (*it == proxy) {
      proxies_.erase(it);
      return true;
    }
  }
  return false;
}

QVStatusCode DB::copyFrom(const DB &other) {
  for (const DBObjectProxy *proxy : other.proxies_)
    if (!addProxy(proxy->getType(), proxy->getImp()->clone())) return QV_STATUS_MG3_OUT_OF_MEMORY;
  return QV_STATUS_SUCCESS;
}

QVStatusCode DB::loadAll() {
  for (DBObjectProxy *proxy : proxies_) {
    DBObject *object;
    const QVStatusCode status = proxy->getObject(object);
    if (status != QV_STATUS_SUCCESS) return status;
  }
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
