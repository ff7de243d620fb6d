// The coordinate-system library as the kit finds it: opened once per process, the first time it is
// asked for, from the folder of the module that holds the kit (the deliverable); a program that links
// the kit from another folder links the library itself, and the copy it has loaded is used. When neither
// is there, one line on stderr says what could not be loaded.
#pragma once

#include "QVGeoLibraryEntry.h"

namespace Quovane {

class QVGeoLibrary {
 public:
  // The library's translation, or null when the library (or a library it needs, GDAL's among them)
  // cannot be loaded. When the load ran out of memory, every call throws std::bad_alloc: the images lack
  // their coordinate-system text for memory, not for a library that is not there.
  static QVGeoMetadataToWkt metadataToWkt();
};

}  // namespace Quovane
