// The frame of every use of GDAL's spatial-reference code and of libgeotiff: the process-wide GDAL
// mutex, GDAL's messages caught instead of written to stderr, and, for spatial-reference work, the
// calling thread's numeric locale "C", all released when the session ends.
#pragma once

#include "QVGdalMessages.h"
#include "QVMutexGuard.h"
#include "QVNumericLocaleGuard.h"
#include "QVStatus.h"

class OGRSpatialReference;

namespace Quovane {

// The GDAL mutex and the messages, for the libgeotiff key functions, which need no locale switch.
class QVGdalLock {
 public:
  QVGdalLock() : guard_(QVMutex::getGdalMutex()) {}
  QVGdalMessages &getMessages() { return messages_; }

 private:
  QVMutexGuard guard_;
  QVGdalMessages messages_;
};

class QVGdalSession {
 public:
  QVGdalSession() = default;
  // The locale switch's failure; the work must not start then.
  QVStatusCode getStatus() const { return locale_.getStatus(); }
  // What GDAL reported since the session began.
  const std::string &getMessages() { return lock_.getMessages().getText(); }

 private:
  QVGdalLock lock_;
  QVNumericLocaleGuard locale_;
};

// Exports the spatial reference as WKT into a new array for the caller (freed with delete[]); GDAL's own
// text is freed here. noText when GDAL yields none, QV_STATUS_OUT_OF_MEMORY when the copy fails.
QVStatusCode exportWkt(const OGRSpatialReference &reference, char **wkt, QVStatusCode noText);

// A new array holding a copy of the text, or null.
char *newTextCopy(const char *text);

}  // namespace Quovane
