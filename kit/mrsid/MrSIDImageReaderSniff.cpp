// Recognising a MrSID file by its first eight bytes, without opening its images.
#include <memory>

#include "MrSIDImageReader.h"
#include "MrSIDImageStageManager.h"
#include "QVFilePath.h"
#include "QVIOStreamUtils.h"

namespace Quovane {

QVStatusCode MrSIDImageReader::sniffStream(QVIOStreamInf &stream, int &generation) {
  generation = 0;
  uint8_t head[8];
  if (stream.read(head, sizeof head) != sizeof head) {
    // At the end of a short file a stream reports no error; that is still no MrSID file.
    const QVStatusCode error = stream.getErrorStatus();
    return error != QV_STATUS_SUCCESS ? error : QV_STATUS_NOT_MRSID;
  }
  const QVStatusCode status = stream.seek(0, QV_SEEK_FROM_START);
  if (status != QV_STATUS_SUCCESS) return status;
  if (!MrSIDImageStageManager::hasMagic(head)) return QV_STATUS_NOT_MRSID;
  generation = MrSIDImageStageManager::generationOf(head[4]);
  return generation != 0 ? QV_STATUS_SUCCESS : QV_STATUS_NOT_MRSID;
}

QVStatusCode MrSIDImageReader::sniffFile(const QVFilePath &path, int &generation) {
  generation = 0;
  std::unique_ptr<QVIOStreamInf> stream(QVIOStreamUtils::openForRead(path));
  if (!stream) return QV_STATUS_NOT_MRSID;
  const QVStatusCode status = sniffStream(*stream, generation);
  stream->close();
  return status;
}

}  // namespace Quovane
