/*
 * Turns a byte range of a borrowed stream into an object, or copies it unchanged to another
 * stream. Every operation seeks to the range itself, so nothing depends on where the stream stood.
 * Since others read the same stream, an open one is put back at its earlier position afterwards.
 */
#include "mg3/database/DBObjectProxyImpStream.h"

#include <limits>
#include <memory>
#include <new>

#include "QVIOStreamUtils.h"

namespace Quovane {

DBObjectProxyImp *DBObjectProxyImpStream::clone() const {
  return new (std::nothrow) DBObjectProxyImpStream(stream_, offset_, length_);
}

QVStatusCode DBObjectProxyImpStream::load(const DBObjectType &type, DBObjectFactory &factory, DBObject *&out) {
  DBObject *made;
  QVStatusCode status = factory.newObject(type, made);
  std::unique_ptr<DBObject> object(made);
  if (status != QV_STATUS_SUCCESS) return status;
  const int64_t here = stream_->tell();
  if (here < 0) return QV_STATUS_MG3_STREAM_UNAVAILABLE;
  status = stream_->seek(offset_, QV_SEEK_FROM_START);
  if (status != QV_STATUS_SUCCESS) return status;
  status = object->read(*stream_, length_);
  // Seeks back before the read's status is looked at, so that a failed read restores the position
  // too. The read's failure is reported ahead of the seek's, and out is set only when both
  // succeed.
  const QVStatusCode back = stream_->seek(here, QV_SEEK_FROM_START);
  if (status != QV_STATUS_SUCCESS) return status;
  if (back != QV_STATUS_SUCCESS) return back;
  // From here the caller owns the object; on the earlier returns it is deleted.
  out = object.release();
  return QV_STATUS_SUCCESS;
}

QVStatusCode DBObjectProxyImpStream::copyPayload(QVIOStreamInf &out) {
  const QVStatusCode status = stream_->seek(offset_, QV_SEEK_FROM_START);
  if (status != QV_STATUS_SUCCESS) return status;
  // A negative length has no known end, so the largest int64_t value is asked for as the count.
  const uint64_t count = length_ < 0 ? uint64_t(std::numeric_limits<int64_t>::max()) : uint64_t(length_);
  return QVIOStreamUtils::copyBytes(out, *stream_, count);
}

QVStatusCode DBObjectProxyImpStream::writePayload(const DBObjectType &, QVIOStreamInf &out) {
  // A closed stream is opened just for the copy and closed again even when the copy fails; the
  // copy's failure then hides that of the close.
  if (!stream_->isOpen()) {
    QVStatusCode status = stream_->open();
    if (status != QV_STATUS_SUCCESS) return status;
    status = copyPayload(out);
    const QVStatusCode closed = stream_->close();
    return status != QV_STATUS_SUCCESS ? status : closed;
  }
  const int64_t here = stream_->tell();
  if (here < 0) return QV_STATUS_MG3_STREAM_UNAVAILABLE;
  const QVStatusCode status = copyPayload(out);
  const QVStatusCode back = stream_->seek(here, QV_SEEK_FROM_START);
  return status != QV_STATUS_SUCCESS ? status : back;
}

}  // namespace Quovane
