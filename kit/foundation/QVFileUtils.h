// File tests on texts in the ANSI code page, for callers that hold no QVFilePath.
#pragma once

#include "QVStatus.h"

namespace Quovane {
namespace QVFileUtils {

// Null gives false.
bool exists(const char *path);
// Null gives QV_STATUS_FILE_DELETE_FAILED.
QVStatusCode deleteFile(const char *path);

}  // namespace QVFileUtils
}  // namespace Quovane
