// A libgeotiff handle over a QVTiffDirectory, with a PROJ context of its own for the definitions it
// looks up, so that what libgeotiff and PROJ report goes to the kit's messages instead of to stderr.
// Made and used under the GDAL mutex.
#pragma once

#include "QVGdalMessages.h"
#include "QVTiffDirectory.h"
#include "geotiff.h"

struct pj_ctx;

namespace Quovane {

class QVGeoTiffHandle {
 public:
  QVGeoTiffHandle(QVTiffDirectory &directory, QVGdalMessages &messages);
  ~QVGeoTiffHandle();
  QVGeoTiffHandle(const QVGeoTiffHandle &) = delete;
  QVGeoTiffHandle &operator=(const QVGeoTiffHandle &) = delete;

  // Null when libgeotiff cannot make a handle.
  GTIF *get() const { return handle_; }

 private:
  pj_ctx *context_;
  GTIF *handle_;
};

}  // namespace Quovane
