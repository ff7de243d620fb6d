/*
 * Turns GDAL's own WKT text into arrays of the kit's, so that callers free them with delete[] and
 * never meet GDAL's allocator.
 */
#include "QVGdalSession.h"

#include <cstring>
#include <new>

#include "cpl_conv.h"
#include "ogr_spatialref.h"

namespace Quovane {

char *newTextCopy(const char *text) {
  const size_t length = strlen(text);
  char *copy = new (std::nothrow) char[length + 1];
  if (copy != nullptr) memcpy(copy, text, length + 1);
  return copy;
}

QVStatusCode exportWkt(const OGRSpatialReference &reference, char **wkt, QVStatusCode noText) {
  char *text = nullptr;
  const OGRErr error = reference.exportToWkt(&text);
  QVStatusCode status = noText;
  if (error == OGRERR_NONE && text != nullptr && *text != '\0') {
    *wkt = newTextCopy(text);
    status = *wkt != nullptr ? QV_STATUS_SUCCESS : QV_STATUS_OUT_OF_MEMORY;
  }
  // Reached on every path, since the text must go after a failed copy too; null is harmless.
  VSIFree(text);
  return status;
}

}  // namespace Quovane
