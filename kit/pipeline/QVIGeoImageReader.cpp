/*
 * Takes a reader's geo placement from world-file text, given either as a stream or by way of the
 * image's path. Both routes edit a copy of the current placement and set it once parsing has
 * succeeded, so a file that cannot be parsed leaves the reader's placement as it was.
 */
#include "QVIGeoImageReader.h"

#include "QVIGeoCoord.h"
#include "QVUtilException.h"

namespace Quovane {

QVStatusCode QVIGeoImageReader::initialize(bool useWorldFile) {
  useWorldFile_ = useWorldFile;
  return initFromImage(nullptr);
}

QVStatusCode QVIGeoImageReader::readWorldFile(QVIOStreamInf &stream, bool &found, bool honourFlag) {
  found = false;
  if (!useWorldFile_ && honourFlag) return QV_STATUS_SUCCESS;
  try {
    QVIGeoCoord geo = getGeoCoord() ? *getGeoCoord() : QVIGeoCoord();
    QVStatusCode status = geo.parseWorldFile(stream);
    if (status != QV_STATUS_SUCCESS) return status;
    // Set before the placement is stored, so found can be true beside a failing status from
    // setGeoCoord.
    found = true;
    return setGeoCoord(geo);
  } catch (const QVUtilException &e) {
    return e.getStatus();
  }
}

QVStatusCode QVIGeoImageReader::readWorldFileForImage(const QVFilePath &imagePath, bool &found, bool honourFlag) {
  found = false;
  if (!useWorldFile_ && honourFlag) return QV_STATUS_SUCCESS;
  try {
    QVIGeoCoord geo = getGeoCoord() ? *getGeoCoord() : QVIGeoCoord();
    bool exists = false;
    QVStatusCode status = geo.readWorldFile(imagePath, true, exists);
    // A missing file ends here with success and found still false, which callers must tell apart
    // from a placement that was read.
    if (status != QV_STATUS_SUCCESS || !exists) return status;
    found = true;
    return setGeoCoord(geo);
  } catch (const QVUtilException &e) {
    return e.getStatus();
  }
}

}  // namespace Quovane
