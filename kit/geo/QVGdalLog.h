// Where GDAL's messages go besides the kit's caller, decided once, at the first message: nowhere when
// CPL_LOG is not set or is empty; through the process's own descriptor when CPL_LOG names the same file
// as its standard error or output (GDAL would open that file again from its first byte, and empty it
// when it is a regular file); else to GDAL's own log, as GDAL's default handler writes it, once the file
// is known to open without waiting. A log that cannot be opened is said in one line of the program's own,
// and GDAL's messages then go nowhere, never to stderr, where GDAL would send them.
#pragma once

#include "cpl_error.h"

namespace Quovane {

class QVGdalLog {
 public:
  static void write(CPLErr level, CPLErrorNum number, const char *message);
};

}  // namespace Quovane
