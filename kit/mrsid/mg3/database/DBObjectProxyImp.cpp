/*
 * Writes a whole packet: the header of the owner's type, the payload, then the length patched back
 * into the header, as the payload's size is taken from the stream positions on either side of it.
 */
#include "mg3/database/DBObjectProxyImp.h"

#include "mg3/database/DBObjectProxy.h"

namespace Quovane {

QVStatusCode DBObjectProxyImp::writePacket(QVIOStreamInf &stream) {
  if (stream.tell() < 0) return QV_STATUS_MG3_WRITE_FAILED;
  int64_t lengthPosition;
  QVStatusCode status = owner_->getType().write(stream, lengthPosition);
  if (status != QV_STATUS_SUCCESS) return status;
  const int64_t start = stream.tell();
  if (start < 0) return QV_STATUS_MG3_WRITE_FAILED;
  status = writePayload(stream);
  if (status != QV_STATUS_SUCCESS) return status;
  const int64_t end = stream.tell();
  if (end < start) return QV_STATUS_MG3_WRITE_FAILED;
  return owner_->getType().patchLength(stream, lengthPosition, static_cast<uint64_t>(end - start));
}

}  // namespace Quovane
