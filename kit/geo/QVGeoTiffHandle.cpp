/*
 * Ties a libgeotiff handle to a directory and to a PROJ context that both report to the caller's
 * messages. The directory and the messages must outlive the object, because the handle and the
 * context keep pointers to them.
 */
#include "QVGeoTiffHandle.h"

#include <cstdarg>
#include <cstdio>

#include "QVGeoTiffTagMethods.h"
#include "geo_normalize.h"
#include "geo_tiffp.h"
#include "proj.h"

namespace Quovane {

namespace {

// A message longer than 511 bytes is cut to fit the buffer.
void reportGeoTiff(GTIF *handle, int, const char *format, ...) {
  char message[512];
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(message, sizeof message, format, arguments);
  va_end(arguments);
  static_cast<QVGdalMessages *>(GTIFGetUserData(handle))->add(message);
}

// One table, filled at the first use, serves every handle.
TIFFMethod *tagMethods() {
  static TIFFMethod methods = [] {
    TIFFMethod table;
    setTiffTagMethods(&table);
    return table;
  }();
  return &methods;
}

}  // namespace

QVGeoTiffHandle::QVGeoTiffHandle(QVTiffDirectory &directory, QVGdalMessages &messages)
    : context_(proj_context_create()),
      handle_(GTIFNewWithMethodsEx(&directory, tagMethods(), reportGeoTiff, &messages)) {
  if (context_ != nullptr) proj_log_func(context_, &messages, QVGdalMessages::fromProj);
  // Without a context of its own the handle makes one with PROJ's default logger, which writes to stderr.
  if (handle_ != nullptr && context_ == nullptr) {
    GTIFFree(handle_);
    handle_ = nullptr;
  }
  if (handle_ != nullptr) GTIFAttachPROJContext(handle_, context_);
}

QVGeoTiffHandle::~QVGeoTiffHandle() {
  // The handle goes first, as it still refers to the attached context, which it does not own.
  if (handle_ != nullptr) GTIFFree(handle_);
  if (context_ != nullptr) proj_context_destroy(context_);
}

}  // namespace Quovane
