// The settings GDAL and PROJ need for every coordinate-system text, said once, at the first text the
// process asks for: a GDAL_DATA that the kit refuses, and a PROJ_DATA or PROJ_LIB (or an installation)
// that leaves PROJ without its database, each in one line of the program's own that names the variable.
// The work goes on without the text, as the kit's checks and GDAL then give it.
#pragma once

namespace Quovane {

class QVGdalSettings {
 public:
  static void sayProblemsOnce();
};

}  // namespace Quovane
