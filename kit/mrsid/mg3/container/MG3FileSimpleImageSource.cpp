/*
 * Brackets the base class's initialisation with the container's openStream and closeStream, and
 * closes even when the initialisation returned a failure.
 */
#include "mg3/container/MG3FileSimpleImageSource.h"

namespace Quovane {

QVStatusCode MG3FileSimpleImageSource::initialize() {
  const QVStatusCode opened = fileContainer_->openStream();
  if (opened != QV_STATUS_SUCCESS) return opened;
  const QVStatusCode status = MG3ImageSource::initialize();
  const QVStatusCode closed = fileContainer_->closeStream();
  return status != QV_STATUS_SUCCESS ? status : closed;
}

}  // namespace Quovane
