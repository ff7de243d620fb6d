// sidcodec's definition of the adapter's opener: the kit's MrSID reader over the file, without a world
// file, with automatic memory use and the file stream opened for each use only.
#include "MrSIDImageReader.h"
#include "MrSidStageOpener.h"

using namespace Quovane;

QVStatusCode openMrSidStage(const QVFilePath &path, QVIRef<QVIImageStage> &stage) {
  stage.reset();
  MrSIDImageReader *reader = MrSIDImageReader::create();
  if (!reader) return QV_STATUS_OUT_OF_MEMORY;
  const QVStatusCode status = reader->initialize(path, false, MrSIDImageReaderInterface::kMemoryAutomatic,
                                                 MrSIDImageReaderInterface::kStreamOpenedPerUse);
  if (status != QV_STATUS_SUCCESS) {
    reader->release();
    return status;
  }
  stage.adopt(reader);
  return QV_STATUS_SUCCESS;
}
