/*
 * Walks from a stage back through its filters until a cast finds the reader; any other kind of
 * stage ends the walk.
 */
#include "MrSidReaderOf.h"

#include "QVIImageFilter.h"

using namespace Quovane;

const MrSIDImageReaderInterface *mrSidReaderOf(QVIImage &image) {
  for (QVIImage *at = &image; at != nullptr;) {
    if (const auto *reader = dynamic_cast<const MrSIDImageReaderInterface *>(at)) return reader;
    const auto *filter = dynamic_cast<const QVIImageFilter *>(at);
    at = filter ? filter->getPreviousStage() : nullptr;
  }
  return nullptr;
}
