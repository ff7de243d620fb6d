/*
 * Wraps the text in a temporary QVFilePath for each call, after a null check that answers without
 * building one.
 */
#include "QVFileUtils.h"

#include "QVFilePath.h"

namespace Quovane {
namespace QVFileUtils {

bool exists(const char *path) { return path != nullptr && QVFilePath(path).exists(); }

QVStatusCode deleteFile(const char *path) {
  return path == nullptr ? QV_STATUS_FILE_DELETE_FAILED : QVFilePath(path).deleteFile();
}

}  // namespace QVFileUtils
}  // namespace Quovane
