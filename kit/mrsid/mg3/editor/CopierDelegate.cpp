/*
 * Rewinds a held stream and copies it into the target, returning a failed seek before anything is
 * written.
 */
#include "mg3/editor/CopierDelegate.h"

#include "QVIOStreamUtils.h"

namespace Quovane {

QVStatusCode CopierDelegate::write(const MG3MetadataDesc &, QVIOStreamInf &stream) {
  const QVStatusCode status = bytes_->seek(0, QV_SEEK_FROM_START);
  return status != QV_STATUS_SUCCESS ? status : QVIOStreamUtils::copyAll(stream, *bytes_);
}

}  // namespace Quovane
