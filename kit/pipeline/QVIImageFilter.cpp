#include "QVIImageFilter.h"

namespace Quovane {

QVIImageFilter::~QVIImageFilter() { releasePreviousStage(); }

QVStatusCode QVIImageFilter::initialize(QVIImageStage *previous) {
  if (previous) previous->addReference();
  // Released after the new reference is taken, so initialising with the same stage keeps it alive.
  releasePreviousStage();
  previous_ = previous;
  return QV_STATUS_SUCCESS;
}

void QVIImageFilter::releasePreviousStage() {
  QVIImageStage *previous = previous_;
  previous_ = nullptr;
  if (previous) previous->release();
}

}  // namespace Quovane
